/*
 * Checks over real TLS connections to a loopback server which certificates a request accepts, and
 * that a refused server never sees the request. A test issues an identity from an authority, gives
 * it to a LoopbackOrigin and compares the fetched Outcome with what the origin recorded. The suite
 * shares one authority, which has to be in the TrustStore before the first fetch; tests that need
 * another authority create their own.
 */
#include <gtest/gtest.h>

#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RequestFetch.h"
#include "core/network/TrustStore.h"
#include "support/LoopbackOrigin.h"
#include "support/MainQueuePump.h"
#include "support/TestCertificates.h"

using yv::core::network::TrustStore;
using yv::test::LoopbackOrigin;
using yv::test::OriginReply;
using yv::test::TestCertificateAuthority;
using yv::test::TlsIdentity;
using namespace std::chrono_literals;

namespace {

using yv::test::fetch;
using yv::test::Outcome;

class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        trusted = new TestCertificateAuthority("trusted test authority");
        // The store reports how many certificates it took; with any other count the remaining
        // tests would fail for want of trust, not for what they check.
        ASSERT_EQ(TrustStore::addCertificates(trusted->writeCertificateFile()), 1);
    }
    static void TearDownTestSuite() {
        delete trusted;
        trusted = nullptr;
    }

    static TestCertificateAuthority* trusted;
};

TestCertificateAuthority* Tls::trusted = nullptr;

}  // namespace

TEST_F(Tls, FetchesFromAServerThatProvesItsAddress) {
    LoopbackOrigin origin(trusted->issue("IP:127.0.0.1"));
    origin.serve("/secure.mpd", "secret manifest");
    const Outcome outcome = fetch(origin.url("/secure.mpd"));
    EXPECT_TRUE(outcome.finished) << (outcome.error ? outcome.error->getErrorDescription() : "");
    EXPECT_EQ(outcome.body, "secret manifest");
    EXPECT_EQ(origin.serverNames(), std::vector<std::string>{""}) << "an address is not sent as a server name";
}

TEST_F(Tls, NamesTheHostToAServerThatProvesItsName) {
    addrinfo hints{};
    // The origin is reached over IPv4, so the name has to resolve to an IPv4 address. Where it
    // does not, the fetch would fail before TLS begins, and the test is skipped instead.
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", "443", &hints, &found) != 0) GTEST_SKIP() << "localhost does not resolve here";
    freeaddrinfo(found);

    LoopbackOrigin origin(trusted->issue("DNS:localhost"));
    origin.serve("/named", "by name");
    const Outcome outcome = fetch("https://localhost:" + std::to_string(origin.port()) + "/named");
    EXPECT_TRUE(outcome.finished) << (outcome.error ? outcome.error->getErrorDescription() : "");
    EXPECT_EQ(outcome.body, "by name");
    EXPECT_EQ(origin.serverNames(), std::vector<std::string>{"localhost"});

    // The issuer is trusted here, so only the names can cause the refusal. A wildcard stands for
    // one label: "*.localhost" covers "a.localhost" but not "localhost" itself.
    LoopbackOrigin impostor(trusted->issue("DNS:elsewhere.example,DNS:*.localhost"));
    const Outcome refused = fetch("https://localhost:" + std::to_string(impostor.port()) + "/named");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->getErrorCode(), 203);
    EXPECT_TRUE(impostor.requests().empty());
}

TEST_F(Tls, RefusesAServerThatCannotProveItselfBeforeSendingTheRequest) {
    TestCertificateAuthority unknown("unknown test authority");
    // Each identity is wrong in one respect only. The unknown authority is never added to the
    // store but names the right address, while the other three have the trusted issuer and fail by
    // address or by dates.
    const struct {
        const char* name;
        TlsIdentity identity;
    } cases[] = {
        {"unknown issuer", unknown.issue("IP:127.0.0.1")},
        {"other host", trusted->issue("DNS:elsewhere.example,IP:127.0.0.2")},
        {"expired", trusted->issue("IP:127.0.0.1", std::chrono::hours(-48), std::chrono::hours(-24))},
        {"not yet valid", trusted->issue("IP:127.0.0.1", std::chrono::hours(24), std::chrono::hours(48))},
    };
    for (const auto& c : cases) {
        LoopbackOrigin origin(c.identity);
        origin.serve("/x", "must not be fetched");
        const Outcome outcome = fetch(origin.url("/x"));
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->getErrorCode(), 203) << c.name;
        // The client can report its error before the origin has dealt with the connection. Waiting
        // for the close makes the empty request list final, not merely early.
        EXPECT_TRUE(origin.waitUntil([](const LoopbackOrigin& o) { return o.openConnections() == 0; }, 10s));
        EXPECT_TRUE(origin.requests().empty()) << c.name;
    }
}

TEST_F(Tls, FailsWhenTheServerEndsWithoutCloseNotify) {
    LoopbackOrigin origin(trusted->issue("IP:127.0.0.1"));
    // Without a Content-Length, the end of the connection marks the end of the body. Only a
    // close_notify tells a complete body from a cut one, so its absence must be an error even
    // though the bytes did arrive.
    origin.enqueue(OriginReply().send("HTTP/1.0 200 OK\r\n\r\nall of it").closeWithoutCloseNotify());
    const Outcome outcome = fetch(origin.url("/x"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->getErrorCode(), 203);
    EXPECT_EQ(outcome.body, "all of it");
}

// The way in for a device's system certificates: a directory of files, each a PEM certificate
// followed by its text form, under names that are no use to the TLS library's own lookup.
TEST_F(Tls, TrustsTheAuthoritiesOfADirectoryOfCertificateFiles) {
    TestCertificateAuthority system("system test authority");
    char pattern[] = "/tmp/yv-cacerts-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    std::ofstream(directory + "/5ad8a5d6.0") << system.certificatePem() << "Certificate:\n    Data:\n";
    std::ofstream(directory + "/notes.txt") << "no certificate here\n";
    // Only the certificate file counts: the text after its PEM block does no harm, and notes.txt
    // adds nothing.
    EXPECT_EQ(TrustStore::addCertificates(directory), 1);

    LoopbackOrigin origin(system.issue("IP:127.0.0.1"));
    origin.serve("/x", "trusted through the directory");
    EXPECT_EQ(fetch(origin.url("/x")).body, "trusted through the directory");

    std::remove((directory + "/5ad8a5d6.0").c_str());
    std::remove((directory + "/notes.txt").c_str());
    rmdir(directory.c_str());
}
