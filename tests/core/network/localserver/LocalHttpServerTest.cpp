#include "core/network/localserver/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

namespace {

class ScriptedProvider : public IOProvider {
public:
    std::shared_ptr<std::vector<char>> getData(std::string uri, HttpHeaderRange range) override {
        ++calls;
        lastUri = uri;
        lastRange = range;
        if (failure) failure();
        return body;
    }

    std::shared_ptr<std::vector<char>> body;
    std::function<void()> failure;
    int calls = 0;
    std::string lastUri;
    HttpHeaderRange lastRange;
};

struct Fixture {
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<LocalHttpServer> server = LocalHttpServer::create(provider);

    std::string answer(const std::string& request) {
        std::vector<char> bytes(request.begin(), request.end());
        bytes.resize(8192, 0);
        auto response = server->getResponseData(bytes);
        return response ? std::string(response->begin(), response->end()) : "<none>";
    }
};

std::string headOf(int length, const std::string& typeLine) {
    return "HTTP/1.1 200 OK\r\nServer: LocalServer\r\nAccept-Ranges: bytes\r\nVary: Accept-Encoding,User-Agent\r\n"
           "Connection: Keep-Alive\r\nKeep-Alive: timeout=5, max=71\r\nContent-Length: " +
           std::to_string(length) + "\r\n" + typeLine + "Access-Control-Allow-Origin: *\r\n\r\n";
}

}  // namespace

TEST(LocalHttpServer, AnswersAGetWithTheFixedHeadAndTheProvidersBytes) {
    Fixture f;
    const std::string body(1234, 'm');
    f.provider->body = std::make_shared<std::vector<char>>(body.begin(), body.end());
    const std::string response = f.answer("GET /master.mpd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(response, headOf(1234, "Content-Type: application/dash+xml\r\n") + body);
    EXPECT_EQ(f.provider->lastUri, "/master.mpd");
}

TEST(LocalHttpServer, AnswersWhatThereIsNothingForWithAnEmpty200) {
    Fixture f;
    EXPECT_EQ(f.answer("GET /nothing.ts?v=1 HTTP/1.1\r\n\r\n"), headOf(0, "Content-Type: video/MP2T\r\n"));
    EXPECT_EQ(f.provider->lastUri, "/nothing.ts?v=1");
    f.provider->body = std::make_shared<std::vector<char>>();
    EXPECT_EQ(f.answer("GET /seg-1.m4s HTTP/1.1\r\n\r\n"), headOf(0, "Content-Type: video/iso.segment\r\n"));
    EXPECT_EQ(f.answer("GET /subtitles.vtt HTTP/1.1\r\n\r\n"), headOf(0, ""));
}

TEST(LocalHttpServer, AnswersAHeadWithoutAskingTheProvider) {
    Fixture f;
    EXPECT_EQ(f.answer("HEAD /master.mpd HTTP/1.1\r\n\r\n"), headOf(0, "Content-Type: application/dash+xml\r\n"));
    EXPECT_EQ(f.provider->calls, 0);
}

TEST(LocalHttpServer, HandsTheRangeToTheProviderAndStillAnswersWhole) {
    Fixture f;
    f.provider->body = std::make_shared<std::vector<char>>(300, 'x');
    const std::string response = f.answer("GET /a.dash HTTP/1.1\r\nRange: bytes=0-99\r\n\r\n");
    EXPECT_EQ(response.substr(0, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_NE(response.find("Content-Length: 300\r\n"), std::string::npos);
    EXPECT_EQ(f.provider->lastRange.start, 0);
    EXPECT_EQ(f.provider->lastRange.length, 100);
    EXPECT_EQ(f.provider->lastRange.unit, "bytes");
}

TEST(LocalHttpServer, GivesNoAnswerToAnUnparsableRequestOrAFailingProvider) {
    Fixture f;
    EXPECT_EQ(f.answer("POST /master.mpd HTTP/1.1\r\n\r\n"), "<none>");

    const std::function<void()> failures[] = {
        [] { throw std::runtime_error("stored bytes unreadable"); },
        [] { throw yv::Error::Builder(401).setErrorDescription("statement failed").build(); },
        [] { throw 42; },
    };
    for (const auto& failure : failures) {
        yv::test::LogCapture log;
        f.provider->failure = failure;
        EXPECT_EQ(f.answer("GET /master.mpd HTTP/1.1\r\n\r\n"), "<none>");
        EXPECT_EQ(log.count("The provider failed"), 1u);
    }
}

TEST(ResponseHead, NamesStatusesTypesAndExtensions) {
    EXPECT_EQ(composeHttpHeader(0, 404, "").substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
    EXPECT_EQ(composeHttpHeader(0, 404, "").find("Content-Type"), std::string::npos);
    EXPECT_EQ(statusCodeToString(206), "Partial Content");
    EXPECT_EQ(statusCodeToString(418), "Server Error");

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
