/*
 * Compares the replies of LocalHttpServer byte for byte with expected ones, and checks what it
 * asks of its IOProvider. Some tests start the server and talk to it through a LocalClient socket,
 * which shows how connections are kept, closed and shared by several requests; others hand request
 * bytes straight to getResponseData. A scripted provider stands behind both ways, and headOf
 * writes the expected head. The last test covers the helper functions that name statuses, file
 * extensions and content types.
 */
#include "core/network/localserver/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LocalClient.h"
#include "core/Error.h"
#include "core/network/localserver/HttpResponseHeader.h"
#include "support/LogCapture.h"

using yv::core::network::composeHttpHeader;
using yv::core::network::getContentTypeByExtension;
using yv::core::network::getFileExtension;
using yv::core::network::HttpHeaderRange;
using yv::core::network::IOProvider;
using yv::core::network::LocalHttpServer;
using yv::core::network::statusCodeToString;
using yv::test::LocalClient;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<std::vector<char>> bytesOf(const std::string& text) {
    return std::make_shared<std::vector<char>>(text.begin(), text.end());
}

// 100 bytes that differ from place to place, so that a wrong slice shows.
const std::string kSegment = [] {
    std::string bytes;
    // The values run from '0' upwards and repeat after 75 places, so byte 75 equals byte 0. Two
    // slices of ten bytes that start at different places in the first 75 still differ.
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>('0' + i % 75);
    return bytes;
}();
const std::string kManifest(916, 'm');

// "/seg.m4s" has 100 bytes, "/master.mpd" 916, "/empty" none; "/throw" fails; nothing else exists.
class ScriptedProvider : public IOProvider {
public:
    // The range is recorded but not applied: the provider returns the whole body, so a correct
    // partial reply shows that the server did the cutting.
    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange range) override {
        ++calls;
        lastUri = uri;
        lastRange = range;
        // Runs after the call has been recorded and before the URI is looked at, so a test can
        // make any path fail, also one that exists.
        if (failure) failure();
        if (uri == "/throw") throw std::runtime_error("stored bytes unreadable");
        if (uri == "/seg.m4s") return bytesOf(kSegment);
        if (uri == "/master.mpd") return bytesOf(kManifest);
        if (uri == "/empty") return bytesOf("");
        // Null means that there is no such item and becomes a 404, while the empty vector of
        // "/empty" is an item and becomes a 200 with length 0.
        return nullptr;
    }

    std::function<void()> failure;
    int calls = 0;
    std::string lastUri;
    HttpHeaderRange lastRange;
};

// Members are initialised in the order of their declaration, so provider has to stand before
// server, which is created from it. A test keeps access to the provider to read what was recorded.
struct Fixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<LocalHttpServer> server = LocalHttpServer::create(provider);

    std::string answer(const std::string& request) {
        std::vector<char> bytes(request.begin(), request.end());
        auto response = server->getResponseData(bytes);
        return response ? std::string(response->begin(), response->end()) : "<none>";
    }
};

// The head of a reply; a kept connection announces its idle time-out, a closing one says so.
std::string headOf(int status, long long length, const std::string& moreLines = "", bool kept = true) {
    // The order of the fields is part of the expectation, because replies are compared as whole
    // strings. Each line in moreLines has to bring its own CRLF; the last CRLF here is the blank
    // line that ends the head. The length is the one announced, which for a HEAD is not the number
    // of bytes that follow.
    return "HTTP/1.1 " + std::to_string(status) + " " + statusCodeToString(status) +
           "\r\nServer: LocalServer\r\nAccept-Ranges: bytes\r\nVary: Accept-Encoding,User-Agent\r\n" +
           (kept ? "Connection: Keep-Alive\r\nKeep-Alive: timeout=5, max=71\r\n" : "Connection: close\r\n") +
           "Content-Length: " + std::to_string(length) + "\r\n" + moreLines + "\r\n";
}

const std::string kSegmentType = "Content-Type: video/iso.segment\r\n";
const std::string kManifestType = "Content-Type: application/dash+xml\r\n";

}  // namespace

// Requests as players, other clients and web pages send them, and the exact replies, over a real
// socket. A kept connection must answer a further request; a closed one must end after the reply.
TEST(LocalHttpServer, AnswersEachRequestExactly) {
    Fixture f;
    ASSERT_TRUE(f.server->start());
    const std::string port = std::to_string(f.server->getPort());
    const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
    // Leaves out the Host field, so that a case can supply its own, several or none. The manifest
    // request below already includes it.
    const std::string get = "GET /seg.m4s HTTP/1.1\r\n";
    const std::string getManifest = "GET /master.mpd HTTP/1.1\r\n" + host;
    std::string manyFields;
    // Forty fields push the Host that follows them past the 35 header lines that HttpParser
    // stores. That Host must still be checked, and the case expects a 403.
    for (int i = 0; i < 40; ++i) manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
    const struct {
        const char* name;
        std::string request;
        // A head that can be read in more than one way gets a 400: a folded line, a blank before
        // the colon, a bare CR or two different lengths. Otherwise two readers could disagree
        // about the host or about where the request ends. Methods other than GET and HEAD, and
        // codings other than chunked, get a 501.
        std::string reply;
        // HTTP/1.1 keeps the connection unless asked to close, and HTTP/1.0 closes it unless asked
        // to keep it. Replies with 404 and 416 leave it open, because the request itself was well
        // formed. Those with 400, 403, 431, 500 and 501 end it; after a malformed head, for one,
        // the start of the next request is uncertain.
        bool closes;
    } cases[] = {
        {"a GET", get + host + "\r\n", headOf(200, 100, kSegmentType) + kSegment, false},
        {"a GET after a blank line", "\r\n" + get + host + "\r\n", headOf(200, 100, kSegmentType) + kSegment, false},
        {"a GET that names localhost", get + "Host: localhost:" + port + "\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"a GET that names [::1] in capitals", get + "HOST: [::1]:" + port + "\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"a GET that names LOCALHOST", get + "Host: LOCALHOST:" + port + "\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"an HTTP/1.0 GET without Host", "GET /seg.m4s HTTP/1.0\r\n\r\n",
         headOf(200, 100, kSegmentType, false) + kSegment, true},
        {"an HTTP/1.0 GET that keeps the connection", "GET /seg.m4s HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"a GET that asks to close", get + host + "Connection: close\r\n\r\n",
         headOf(200, 100, kSegmentType, false) + kSegment, true},
        {"a HEAD", "HEAD /seg.m4s HTTP/1.1\r\n" + host + "\r\n", headOf(200, 100, kSegmentType), false},
        {"a range", get + host + "Range: bytes=10-19\r\n\r\n",
         headOf(206, 10, "Content-Range: bytes 10-19/100\r\n" + kSegmentType) + kSegment.substr(10, 10), false},
        {"a range in a lower-case field", get + host + "range: bytes=0-0\r\n\r\n",
         headOf(206, 1, "Content-Range: bytes 0-0/100\r\n" + kSegmentType) + kSegment.substr(0, 1), false},
        {"an open range", get + host + "Range: bytes=90-\r\n\r\n",
         headOf(206, 10, "Content-Range: bytes 90-99/100\r\n" + kSegmentType) + kSegment.substr(90), false},
        {"a suffix range", get + host + "Range: bytes=-5\r\n\r\n",
         headOf(206, 5, "Content-Range: bytes 95-99/100\r\n" + kSegmentType) + kSegment.substr(95), false},
        {"a range past the end of the body", get + host + "Range: bytes=95-500\r\n\r\n",
         headOf(206, 5, "Content-Range: bytes 95-99/100\r\n" + kSegmentType) + kSegment.substr(95), false},
        {"a range of a HEAD", "HEAD /seg.m4s HTTP/1.1\r\n" + host + "Range: bytes=0-49\r\n\r\n",
         headOf(206, 50, "Content-Range: bytes 0-49/100\r\n" + kSegmentType), false},
        {"a range that starts at the end", get + host + "Range: bytes=100-\r\n\r\n",
         headOf(416, 0, "Content-Range: bytes */100\r\n"), false},
        {"an empty suffix range", get + host + "Range: bytes=-0\r\n\r\n",
         headOf(416, 0, "Content-Range: bytes */100\r\n"), false},
        {"several ranges", get + host + "Range: bytes=0-1,5-6\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"a range of another unit", get + host + "Range: items=0-1\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"a range that ends before it starts", get + host + "Range: bytes=9-3\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"a range under an If-Range", get + host + "Range: bytes=0-9\r\nIf-Range: \"x\"\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"the manifest read from its start", getManifest + "Range: bytes=0-\r\n\r\n",
         headOf(206, 916, "Content-Range: bytes 0-915/916\r\n" + kManifestType) + kManifest, false},
        {"the manifest read past its end", getManifest + "Range: bytes=916-\r\n\r\n",
         headOf(416, 0, "Content-Range: bytes */916\r\n"), false},
        {"an item with no bytes", "GET /empty HTTP/1.1\r\n" + host + "\r\n", headOf(200, 0), false},
        {"a path that names no item", "GET /seg-99.m4s HTTP/1.1\r\n" + host + "\r\n", headOf(404, 0), false},
        {"a range of a path that names no item", "GET /none HTTP/1.1\r\n" + host + "Range: bytes=0-1\r\n\r\n",
         headOf(404, 0), false},
        {"a web page's host", get + "Host: attacker.example\r\n\r\n", headOf(403, 0, "", false), true},
        {"a rebound name with this port", get + "Host: attacker.example:" + port + "\r\n\r\n",
         headOf(403, 0, "", false), true},
        {"a loopback host without the port", get + "Host: 127.0.0.1\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"localhost without the port", get + "Host: localhost\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"localhost with a trailing dot", get + "Host: localhost.:" + port + "\r\n\r\n", headOf(403, 0, "", false),
         true},
        {"a host with userinfo", get + "Host: user@127.0.0.1:" + port + "\r\n\r\n", headOf(403, 0, "", false), true},
        {"an absolute target", "GET http://127.0.0.1:" + port + "/seg.m4s HTTP/1.1\r\n" + host + "\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"an absolute target in capitals without a port", "GET HTTP://LOCALHOST/seg.m4s HTTP/1.1\r\n" + host + "\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"an absolute target of another host", "GET http://attacker.example/seg.m4s HTTP/1.1\r\n" + host + "\r\n",
         headOf(403, 0, "", false), true},
        {"an absolute target with userinfo",
         "GET http://127.0.0.1@attacker.example:" + port + "/seg.m4s HTTP/1.1\r\n" + host + "\r\n",
         headOf(403, 0, "", false), true},
        {"an HTTP/1.1 GET without Host", get + "\r\n", headOf(400, 0, "", false), true},
        {"a tab in a field's value", get + host + "X-A:\tone\ttwo\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"a bare CR that would hide a host", get + "X-A: 1\rHost: attacker.example\r\n" + host + "\r\n",
         headOf(400, 0, "", false), true},
        {"a Content-Length of 0", get + host + "Content-Length: 0\r\n\r\n", headOf(200, 100, kSegmentType) + kSegment,
         false},
        {"a negative Content-Length", get + host + "Content-Length: -1\r\n\r\n", headOf(400, 0, "", false), true},
        {"a Content-Length that is no number", get + host + "Content-Length: abc\r\n\r\n", headOf(400, 0, "", false),
         true},
        {"two Content-Lengths that differ", get + host + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n",
         headOf(400, 0, "", false), true},
        {"a coding other than chunked", get + host + "Transfer-Encoding: gzip\r\n\r\n", headOf(501, 0, "", false),
         true},
        {"a loopback host with another port", get + "Host: localhost:1\r\n\r\n", headOf(403, 0, "", false), true},
        {"a lower-case host field", get + "host: attacker.example\r\n\r\n", headOf(403, 0, "", false), true},
        {"a host field past the 35th line", get + manyFields + "Host: attacker.example\r\n\r\n",
         headOf(403, 0, "", false), true},
        {"two host fields", get + host + "Host: attacker.example\r\n\r\n", headOf(400, 0, "", false), true},
        {"a blank before a field's colon", get + "Host : attacker.example\r\n\r\n", headOf(400, 0, "", false), true},
        {"a folded field", get + host + "X-A: 1\r\n Host: attacker.example\r\n\r\n", headOf(400, 0, "", false), true},
        {"a line that is no field", get + host + "attacker.example\r\n\r\n", headOf(400, 0, "", false), true},
        {"a POST", "POST /seg.m4s HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", headOf(501, 0, "", false), true},
        {"a method in lower case", "get /seg.m4s HTTP/1.1\r\n" + host + "\r\n", headOf(501, 0, "", false), true},
        {"a DELETE", "DELETE /seg.m4s HTTP/1.1\r\n" + host + "\r\n", headOf(501, 0, "", false), true},
        {"a control byte", "GET /seg.m4s HTTP/1.1\r\n" + host + "X-A: \x01\r\n\r\n", headOf(400, 0, "", false), true},
        {"another version", "GET /seg.m4s HTTP/2.0\r\n" + host + "\r\n", headOf(400, 0, "", false), true},
        {"a target that is no path", "GET seg.m4s HTTP/1.1\r\n" + host + "\r\n", headOf(400, 0, "", false), true},
        {"a provider that fails", "GET /throw HTTP/1.1\r\n" + host + "\r\n", headOf(500, 0, "", false), true},
        {"a head of 12,000 bytes", get + host + "X-Long: " + std::string(12000, 'a') + "\r\n\r\n",
         headOf(200, 100, kSegmentType) + kSegment, false},
        {"a head longer than the limit", get + host + "X-Long: " + std::string(20000, 'a') + "\r\n\r\n",
         headOf(431, 0, "", false), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case keeps bytes or a close left by one case out of the next.
        LocalClient client(f.server->getPort());
        client.send(c.request);
        // A HEAD reply announces the length of a body that does not follow. Without this flag
        // readReply would wait for those bytes until its time-out.
        const bool head = c.request.compare(0, 4, "HEAD") == 0;
        EXPECT_EQ(client.readReply(head), c.reply);
        if (c.closes) {
            // Bytes that arrived behind the reply would show here too, so the empty string also
            // proves that nothing extra was sent.
            EXPECT_EQ(client.readUntilClosed(), "");
        } else {
            // The second request shows more than an open socket: a body wrongly sent after a HEAD,
            // or request bytes left unread by the server, would spoil this reply.
            client.send(yv::test::getRequest(f.server->getPort(), "/seg.m4s"));
            EXPECT_EQ(client.readReply(), headOf(200, 100, kSegmentType) + kSegment) << "the connection was not kept";
        }
    }
    f.server->stop();
}

// A head that comes in pieces, as a client's writes or the network may split it.
TEST(LocalHttpServer, AssemblesAHeadThatArrivesInPieces) {
    Fixture f;
    ASSERT_TRUE(f.server->start());
    const std::string request = yv::test::getRequest(f.server->getPort(), "/seg.m4s", "Range: bytes=0-9\r\n");
    // The pauses keep TCP from joining the pieces into one receive. Both are well below the idle
    // time-out of five seconds that the server announces.
    for (const auto pause : {50ms, 500ms}) {
        LocalClient client(f.server->getPort());
        // The first cut falls inside the path, after "GET /se", and the second between "Host" and
        // its colon, so no piece ends at a line's end.
        for (const auto& piece : {request.substr(0, 7), request.substr(7, 20), request.substr(27)}) {
            client.send(piece);
            std::this_thread::sleep_for(pause);
        }
        EXPECT_EQ(client.readReply(),
                  headOf(206, 10, "Content-Range: bytes 0-9/100\r\n" + kSegmentType) + kSegment.substr(0, 10))
            << pause.count() << " ms apart";
    }
    f.server->stop();
}

TEST(LocalHttpServer, AnswersPipelinedRequestsInTheirOrder) {
    Fixture f;
    ASSERT_TRUE(f.server->start());
    const int port = f.server->getPort();
    std::string requests;
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        const std::string range = std::to_string(i * 10) + "-" + std::to_string(i * 10 + 9);
        // Requests 2, 5 and 8 name a missing item; the others each ask for their own ten bytes,
        // for example 30-39 for request 3. A 404 in the middle must not stop the replies after it,
        // and the differing slices would reveal a swapped order.
        requests += yv::test::getRequest(port, i % 3 == 2 ? "/none" : "/seg.m4s", "Range: bytes=" + range + "\r\n");
        expected += i % 3 == 2 ? headOf(404, 0)
                               : headOf(206, 10, "Content-Range: bytes " + range + "/100\r\n" + kSegmentType) +
                                     kSegment.substr(static_cast<size_t>(i) * 10, 10);
    }
    // The last request asks to close, which ends the stream, so readUntilClosed returns as soon as
    // the replies are complete and need not wait for its time-out. As a HEAD it adds a head with
    // length 916 but no body.
    requests +=
        "HEAD /master.mpd HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
    expected += headOf(200, 916, kManifestType, false);
    LocalClient client(port);
    client.send(requests);
    EXPECT_EQ(client.readUntilClosed(), expected);
    f.server->stop();
}

TEST(LocalHttpServer, HandsTheUriAndTheRangeToTheProvider) {
    Fixture f;
    // The provider knows no path with a query, so the reply would be a 404; the test ignores it
    // and looks only at what was handed over. The range "0-99" arrives as start 0 and length 99 -
    // 0 + 1 = 100.
    f.answer("GET /seg.m4s?v=1 HTTP/1.1\r\nHost: localhost\r\nRange: bytes=0-99\r\n\r\n");
    EXPECT_EQ(f.provider->lastUri, "/seg.m4s?v=1");
    EXPECT_EQ(f.provider->lastRange.start, 0);
    EXPECT_EQ(f.provider->lastRange.length, 100);
    EXPECT_EQ(f.provider->lastRange.unit, "bytes");
    EXPECT_EQ(f.answer("GET /seg.m4s HTTP/1.1\r\nHost: 127.0.0.1"), "<none>") << "a head not yet whole";
}

TEST(LocalHttpServer, LogsAProviderThatFailsAndAnswersWith500) {
    Fixture f;
    // Three kinds of thrown value: a standard exception, the project's own Error and a plain int.
    // The int has no common base with the others, so only a handler for everything catches it.
    const std::function<void()> failures[] = {
        [] { throw std::runtime_error("stored bytes unreadable"); },
        [] { throw yv::Error::Builder(401).setErrorDescription("statement failed").build(); },
        [] { throw 42; },
    };
    for (const auto& failure : failures) {
        // A fresh capture for each failure makes the expected count one each time, not a running
        // total.
        yv::test::LogCapture log;
        f.provider->failure = failure;
        // The path exists, so without the failure the answer would be a 200. The 500 also
        // announces that the connection closes.
        EXPECT_EQ(f.answer("GET /master.mpd HTTP/1.1\r\nHost: localhost\r\n\r\n"), headOf(500, 0, "", false));
        EXPECT_EQ(log.count("The provider failed"), 1u);
    }
}

TEST(ResponseHead, NamesStatusesTypesAndExtensions) {
    // The 24 characters are the complete status line with its CRLF. An empty type must leave out
    // the Content-Type line altogether, not write it without a value.
    EXPECT_EQ(composeHttpHeader(0, 404, "").substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
    EXPECT_EQ(composeHttpHeader(0, 404, "").find("Content-Type"), std::string::npos);
    // Without this field a browser does not let scripts of another origin read the reply.
    EXPECT_EQ(composeHttpHeader(1234, 200, "application/dash+xml").find("Access-Control-Allow-Origin"),
              std::string::npos);
    EXPECT_EQ(statusCodeToString(206), "Partial Content");
    EXPECT_EQ(statusCodeToString(416), "Range Not Satisfiable");
    EXPECT_EQ(statusCodeToString(431), "Request Header Fields Too Large");
    EXPECT_EQ(statusCodeToString(500), "Internal Server Error");
    // A status without an entry of its own falls back to a general phrase.
    EXPECT_EQ(statusCodeToString(418), "Server Error");

    // The query is cut off before the last dot is sought, or "/seg-1.ts?v=1.2" would give ".2".
    // Slashes are not considered, so "/a.b/c" gives ".b/c", which matches no type. The type lookup
    // respects case: ".TS" has none.
    const struct {
        const char* path;
        const char* extension;
        const char* type;
    } cases[] = {
        {"/master.mpd", ".mpd", "application/dash+xml"},
        {"/seg-1.ts?v=1.2", ".ts", "video/MP2T"},
        {"/list.m3u8", ".m3u8", "application/x-mpegURL"},
        {"/video/seg-12.m4s", ".m4s", "video/iso.segment"},
        {"/video/init.mp4", ".mp4", "video/mp4"},
        {"/x.TS", ".TS", ""},
        {"/video/init", "", ""},
        {"/a.b/c", ".b/c", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string extension = getFileExtension(c.path);
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(getContentTypeByExtension(extension), c.type) << c.path;
    }
}
