// Other users of a download's file, and the disk it is on: a second downloader in this process or
// another, readers beside a running download, a writer beside the offline server's long replies, a
// full file system and a read-only one.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "SmallFileSystem.h"
#include "core/Error.h"
#include "core/YVException.h"
#include "core/dataaccess/DataSource.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/utils/Url.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* const FirstManifest = "/a/b/m.mpd";
const char* const SecondManifest = "/c/m.mpd";

/// The test manifest with each timeline repeated so that every track has count segments.
std::string manifestWithSegments(int count) {
    std::string manifest = test::RelativeManifest;
    const std::string repeat = "r=\"" + std::to_string(count - 1) + "\"";
    for (auto at = manifest.find("r=\"2\""); at != std::string::npos; at = manifest.find("r=\"2\"", at)) {
        manifest.replace(at, 5, repeat);
    }
    return manifest;
}

/// Serves the same presentation under two manifest URLs, so that each names other chunk URLs, and a
/// generated body for every other target; a target holding failingPart gets 500.
test::ContentOrigin::Handler presentations(const std::string& manifest, const std::string* failingPart = nullptr) {
    return [manifest, failingPart](const std::string& target) {
        if (target == FirstManifest || target == SecondManifest) return test::OriginAnswer{200, manifest};
        if (failingPart && !failingPart->empty() && target.find(*failingPart) != std::string::npos) {
            return test::OriginAnswer{500, "broken"};
        }
        return test::OriginAnswer{200, test::generatedBody(target)};
    };
}

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void touch(const std::string& path) {
    std::ofstream(path) << "1";
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

/// Whether the message of what call throws contains the text.
template <typename Call>
std::string refusalOf(Call call) {
    try {
        call();
    } catch (const YVException& e) {
        return e.what();
    } catch (const Error::Ptr& error) {
        return error->getErrorDescription();
    }
    return std::string();
}

/// A new downloader finds the download of the manifest finished, and the offline server serves it.
void expectFinishedAndServed(const std::string& path, const std::string& manifestUrl, const std::string& chunk) {
    {
        auto reopened = MediaDownloader::create(path);
        ASSERT_NE(reopened->getPlaylistUrl(), nullptr);
        EXPECT_EQ(reopened->getPlaylistUrl()->str(), manifestUrl);
        EXPECT_TRUE(reopened->isDownloadFinished());
        EXPECT_EQ(reopened->getProgress(), 1.0f);
    }
    auto offline = LocalContentServer::create(path);
    offline->start();
    const auto port = std::stoi(utils::Url(offline->getLocalUrl()).port());
    const auto served = test::httpGet(port, chunk);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, test::generatedBody(chunk));
    offline->stop();
}

TEST(SharedDownloadFile, TheFirstManifestStoredWinsAndAChoiceForAnotherIsRefused) {
    test::ContentOrigin origin(presentations(test::RelativeManifest));
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    auto first = test::downloaderWithManifest(path, origin.url(FirstManifest));
    auto second = test::downloaderWithManifest(path, origin.url(SecondManifest));
    test::DownloadEvents firstEvents(*first);
    test::DownloadEvents secondEvents(*second);
    first->downloadTrack(test::trackWithId(*first, "v1"));
    const auto refusal = refusalOf([&] { second->downloadTrack(test::trackWithId(*second, "v1")); });
    EXPECT_NE(refusal.find("holds the download of another manifest (" + origin.url(FirstManifest) + ")"),
              std::string::npos)
        << refusal;
    ASSERT_TRUE(test::pumpUntil([&] { return firstEvents.finished == 1; }, seconds(10)));
    test::pumpFor(milliseconds(100));
    EXPECT_TRUE(secondEvents.progress.empty());
    for (const auto& target : origin.requests()) {
        EXPECT_TRUE(target == SecondManifest || target.rfind("/c/", 0) != 0) << target;
    }
    first.reset();
    second.reset();
    expectFinishedAndServed(path, origin.url(FirstManifest), "/a/b/video/v1/seg-2000.m4s");
}

// The stored record is compared as it stands: a manifest URL that the file holds in another form than
// the URL class writes (an upper-case scheme, as another writer may leave it) is still this download's.
TEST(SharedDownloadFile, AFileWhoseManifestUrlIsStoredInAnotherFormResumes) {
    test::ContentOrigin origin(presentations(test::RelativeManifest));
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    const auto stored = "HTTP://" + origin.url(FirstManifest).substr(std::string("http://").size());
    {
        DownloadRepository repository(path);
        repository.runInTransaction([&] {
            repository.saveUserValue("playlist", test::RelativeManifest);
            repository.saveUserValue("playlistUrl", stored);
            repository.saveUserValue("a1", "1");
        });
    }
    auto resumed = MediaDownloader::create(path);
    test::DownloadEvents events(*resumed);
    EXPECT_NO_THROW(resumed->start());
    EXPECT_NO_THROW(resumed->downloadTrack(test::trackWithId(*resumed, "v1")));
    ASSERT_TRUE(test::pumpUntil([&] { return events.finished + events.failures.size() > 0; }, seconds(10)));
    EXPECT_EQ(events.finished, 1);
}

const char* const ChildDatabase = "YV_SHARED_DATABASE";
const char* const ChildManifest = "YV_SHARED_MANIFEST";
const char* const ChildReady = "YV_SHARED_READY";
const char* const ChildGo = "YV_SHARED_GO";
constexpr int ChildFinished = 0;
constexpr int ChildRefused = 3;
constexpr int ChildFailed = 4;

/// Runs in a child process that the test below starts: fetches its manifest beside the parent's
/// downloader, says so, and chooses a track once told to.
TEST(SharedDownloadFileChild, ChoosesATrackOfItsManifestWhenTold) {
    const char* path = std::getenv(ChildDatabase);
    const char* manifest = std::getenv(ChildManifest);
    const char* ready = std::getenv(ChildReady);
    const char* go = std::getenv(ChildGo);
    if (!path || !manifest || !ready || !go) GTEST_SKIP() << "runs only as the child of a shared-file test";
    auto downloader = test::downloaderWithManifest(path, manifest);
    touch(ready);
    if (!waitFor([&] { return exists(go); }, seconds(30))) std::_Exit(ChildFailed);
    test::DownloadEvents events(*downloader);
    try {
        downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
    } catch (const YVException& e) {
        std::_Exit(std::string(e.what()).find("another manifest") != std::string::npos ? ChildRefused : ChildFailed);
    }
    const bool finished = test::pumpUntil([&] { return events.finished == 1; }, seconds(20));
    std::_Exit(finished ? ChildFinished : ChildFailed);
}

TEST(SharedDownloadFile, TheFirstManifestStoredWinsBetweenTwoProcesses) {
    test::ContentOrigin origin(presentations(test::RelativeManifest));
    for (const bool childFirst : {false, true}) {
        SCOPED_TRACE(childFirst ? "the other process chooses first" : "this process chooses first");
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        const auto ready = directory.file("ready");
        const auto go = directory.file("go");
        auto downloader = test::downloaderWithManifest(path, origin.url(FirstManifest));
        test::DownloadEvents events(*downloader);
        const pid_t child = test::startTestChild(
            "SharedDownloadFileChild.*",
            {std::string(ChildDatabase) + "=" + path, std::string(ChildManifest) + "=" + origin.url(SecondManifest),
             std::string(ChildReady) + "=" + ready, std::string(ChildGo) + "=" + go});
        ASSERT_GT(child, 0);
        ASSERT_TRUE(waitFor([&] { return exists(ready); }, seconds(20)));
        if (!childFirst) downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
        touch(go);
        int status = -1;
        ASSERT_TRUE(test::pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds(30)));
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), childFirst ? ChildFinished : ChildRefused);
        if (childFirst) {
            const auto refusal = refusalOf([&] { downloader->downloadTrack(test::trackWithId(*downloader, "v1")); });
            EXPECT_NE(refusal.find("another manifest (" + origin.url(SecondManifest) + ")"), std::string::npos)
                << refusal;
        } else {
            ASSERT_TRUE(test::pumpUntil([&] { return events.finished == 1; }, seconds(10)));
        }
        downloader.reset();
        expectFinishedAndServed(path, origin.url(childFirst ? SecondManifest : FirstManifest),
                                childFirst ? "/c/video/v1/seg-2000.m4s" : "/a/b/video/v1/seg-2000.m4s");
    }
}

// What an earlier version left when two downloads shared a file: both manifest records and both sets
// of items. The first manifest's download reads as it is, its extra rows count for nothing, and a
// resume of what it misses ends in a callback.
TEST(SharedDownloadFile, AFileThatAnEarlierVersionLetTwoDownloadsShareResumesAndFinishes) {
    std::string failing = "/a/b/video/v1/seg-4000";
    test::ContentOrigin origin(presentations(test::RelativeManifest, &failing));
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(FirstManifest));
        test::downloadTracks(*downloader, {"v1"});
    }
    {
        auto other = test::downloaderWithManifest(directory.file("other.db"), origin.url(SecondManifest));
        test::downloadTracks(*other, {"v1", "a1"});
        // The rows that the second download wrote into the shared file, as the old choice did.
        auto repository = std::make_shared<DownloadRepository>(path);
        repository->runInTransaction([&] {
            repository->saveUserValue("playlist", test::RelativeManifest);
            repository->saveUserValue("playlistUrl", origin.url(SecondManifest));
            repository->saveUserValue("a1", "1");
        });
        for (const auto& track : other->getScheduledTracks()) {
            for (const auto& chunk : track->getChunks()) {
                const auto url = other->composeFullOriginalUrlIfNeeded(chunk->getUrl())->str();
                repository->storeItem(url, other->readChunk(url));
            }
        }
    }
    failing.clear();
    auto resumed = MediaDownloader::create(path);
    EXPECT_EQ(resumed->getPlaylistUrl()->str(), origin.url(FirstManifest));
    EXPECT_FALSE(resumed->isDownloadFinished());
    EXPECT_LT(resumed->getProgress(), 1.0f);
    test::DownloadEvents events(*resumed);
    resumed->start();
    ASSERT_TRUE(test::pumpUntil([&] { return events.finished + events.failures.size() > 0; }, seconds(10)))
        << "a resume that never called back";
    EXPECT_EQ(events.finished, 1);
    ASSERT_FALSE(events.progress.empty());
    EXPECT_EQ(events.progress.back().first, events.progress.back().second);
    resumed.reset();
    expectFinishedAndServed(path, origin.url(FirstManifest), "/a/b/audio/a1/seg-2000.m4s");
}

const char* const ReaderDatabase = "YV_SHARED_READER_DATABASE";
const char* const ReaderStarted = "YV_SHARED_READER_STARTED";

/// Runs in a child process beside a download: reads the file as an application's status check, the
/// offline server's test and a reader of items do, again and again, until it is killed.
TEST(SharedDownloadFileReaderChild, ReadsTheFileUntilKilled) {
    const char* path = std::getenv(ReaderDatabase);
    const char* started = std::getenv(ReaderStarted);
    if (!path || !started) GTEST_SKIP() << "runs only beside a download of a shared-file test";
    const auto end = std::chrono::steady_clock::now() + seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        try {
            auto reader = MediaDownloader::create(path);
            reader->isDownloadFinished();
            reader->getProgress();
            for (const auto& track : reader->getScheduledTracks()) {
                for (const auto& chunk : track->getChunks()) reader->readChunk(chunk);
            }
            LocalContentServer::create(path);
        } catch (const std::exception&) {
            // A file not yet finished is refused by the server; the reading goes on.
        } catch (const Error::Ptr&) {}
        if (!exists(started)) touch(started);
    }
    std::_Exit(0);
}

TEST(SharedDownloadFile, NoReaderBesideADownloadMakesItFail) {
    constexpr int Runs = 8;
    test::ContentOrigin origin(presentations(manifestWithSegments(100)));
    int failed = 0;
    for (int run = 0; run < Runs; ++run) {
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        auto downloader = test::downloaderWithManifest(path, origin.url(FirstManifest));
        downloader->downloadTrack(test::trackWithId(*downloader, "a1"));
        const auto started = directory.file("reading");
        const pid_t reader = test::startTestChild(
            "SharedDownloadFileReaderChild.*",
            {std::string(ReaderDatabase) + "=" + path, std::string(ReaderStarted) + "=" + started});
        ASSERT_GT(reader, 0);
        EXPECT_TRUE(waitFor([&] { return exists(started); }, seconds(20))) << "run " << run;
        test::DownloadEvents events(*downloader);
        downloader->downloadTrack(test::trackWithId(*downloader, "v1"));
        const bool ended = test::pumpUntil([&] { return events.finished + events.failures.size() > 0; }, seconds(60));
        ::kill(reader, SIGKILL);
        ::waitpid(reader, nullptr, 0);
        ASSERT_TRUE(ended) << "run " << run;
        if (!events.failures.empty()) {
            ++failed;
            ADD_FAILURE() << "run " << run << ": " << events.failures[0]->getErrorDescription();
        }
        EXPECT_TRUE(downloader->isDownloadFinished()) << "run " << run;
    }
    EXPECT_EQ(failed, 0) << "of " << Runs << " runs";
}

/// Bytes that differ from place to place, so that a piece of a reply sent twice, out of order or
/// not at all shows in what the client receives.
std::string varyingBytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

/// A player's connection to the offline server that takes its reply at the pace it is read: a small
/// receive buffer, so that the server's socket fills, and a receive time-out, so that no read waits
/// for ever.
class PacedClient {
public:
    PacedClient(int port, int receiveBuffer) : descriptor(::socket(AF_INET, SOCK_STREAM, 0)) {
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        timeval timeout{10, 0};
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PacedClient() { ::close(descriptor); }
    PacedClient(const PacedClient&) = delete;
    PacedClient& operator=(const PacedClient&) = delete;

    void send(const std::string& bytes) { ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    /// Receives count bytes, or what comes before the connection ends or the time-out passes; false then.
    bool read(size_t count) {
        while (count > 0) {
            const size_t got = receiveOnce(count);
            if (got == 0) return false;
            count -= got;
        }
        return true;
    }

    /// Reads until the reply is whole, as far as its head announces, or the deadline passes.
    bool readWholeReply(std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!whole()) {
            if (std::chrono::steady_clock::now() > end || receiveOnce(SIZE_MAX) == 0) return false;
        }
        return true;
    }

    int status() const { return received.size() < 12 ? 0 : std::atoi(received.substr(9, 3).c_str()); }
    std::string body() const {
        const auto headEnd = received.find("\r\n\r\n");
        return headEnd == std::string::npos ? std::string() : received.substr(headEnd + 4);
    }
    bool whole() const {
        const auto headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos) return false;
        const auto field = received.find("Content-Length: ");
        const size_t length = field < headEnd ? std::strtoul(&received[field + 16], nullptr, 10) : 0;
        return received.size() >= headEnd + 4 + length;
    }

    int descriptor;
    bool connected = false;
    std::string received;
    /// The size of received, for another thread to watch.
    std::atomic<size_t> bytes{0};

private:
    /// What one receive of at most most bytes brings; 0 when the connection ended or the time-out passed.
    size_t receiveOnce(size_t most) {
        char buffer[65536];
        const ssize_t got = ::recv(descriptor, buffer, std::min(most, sizeof buffer), 0);
        if (got <= 0) return 0;
        received.append(buffer, static_cast<size_t>(got));
        bytes = received.size();
        return static_cast<size_t>(got);
    }
};

std::string getRequest(int port, const std::string& target, const std::string& fields = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + fields + "\r\n";
}

// A player that streams the video and the audio of a download at playback pace holds a reply of each
// under way for many seconds, each reading through a blob handle of its own. A second downloader of
// the file, choosing and storing a further track meanwhile, commits item after item, and must never
// wait out the lock's time-out; the replies still carry exactly the stored bytes, and a player that
// asks meanwhile is served.
TEST(SharedDownloadFile, AWriterOfTheFileFinishesBesideTheOfflineServersLongSlowReplies) {
    const std::string video = "/a/b/video/v1/seg-2000.m4s";
    const std::string audio = "/a/b/audio/a1/seg-2000.m4s";
    const std::map<std::string, std::string> large{{video, varyingBytes(8u << 20, 1)},
                                                   {audio, varyingBytes(4u << 20, 2)}};
    test::ContentOrigin origin([&](const std::string& target) {
        if (target == FirstManifest) return test::OriginAnswer{200, test::RelativeManifest};
        const auto found = large.find(target);
        return test::OriginAnswer{200, found != large.end() ? found->second : test::generatedBody(target)};
    });
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        auto downloader = test::downloaderWithManifest(path, origin.url(FirstManifest));
        test::downloadTracks(*downloader, {"v1", "a1"});
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    auto offline = LocalContentServer::create(path);
    offline->start();
    const auto port = std::stoi(utils::Url(offline->getLocalUrl()).port());

    // Asked for a moment apart, as a player asks for its video and audio, so that the replies let go
    // of their handles each at its own moment.
    const struct {
        std::string target;
        size_t first;
        size_t count;
        size_t readEach;
        milliseconds every;
        milliseconds after;
    } slow[] = {
        {video, 0, 8u << 20, 48u << 10, milliseconds(100), milliseconds(0)},
        {audio, 0, 4u << 20, 32u << 10, milliseconds(100), milliseconds(700)},
        {video, 3u << 20, 2u << 20, 16u << 10, milliseconds(200), milliseconds(1300)},
    };
    constexpr size_t Slow = sizeof slow / sizeof slow[0];
    // Longer than the time-out of a writer's wait, whenever the writer is done.
    constexpr auto SlowAtLeast = seconds(8);
    constexpr auto SlowAtMost = seconds(60);
    std::vector<std::unique_ptr<PacedClient>> clients;
    std::vector<std::string> requests;
    for (const auto& s : slow) {
        clients.push_back(std::make_unique<PacedClient>(port, 16384));
        ASSERT_TRUE(clients.back()->connected);
        const bool whole = s.first == 0 && s.count == large.at(s.target).size();
        const auto range = "Range: bytes=" + std::to_string(s.first) + "-" + std::to_string(s.first + s.count - 1);
        requests.push_back(getRequest(port, s.target, whole ? "" : range + "\r\n"));
    }
    std::atomic<bool> slowOver{false};
    std::atomic<bool> writing{true};
    std::atomic<int> playersServed{0};
    std::vector<std::string> playerFaults;
    std::vector<std::thread> threads;
    // Also on a failed assertion, so that no thread outlives what it reads.
    const std::shared_ptr<void> joinThreads(nullptr, [&](void*) {
        slowOver = true;
        writing = false;
        for (auto& thread : threads) thread.join();
    });
    const auto slowStart = std::chrono::steady_clock::now();
    for (size_t i = 0; i < Slow; ++i) {
        threads.emplace_back([&, i] {
            auto& client = *clients[i];
            const auto end = slowStart + SlowAtMost;
            std::this_thread::sleep_until(slowStart + slow[i].after);
            client.send(requests[i]);
            for (auto next = slowStart + slow[i].after; !slowOver && std::chrono::steady_clock::now() < end;
                 next += slow[i].every) {
                std::this_thread::sleep_until(next);
                if (!client.read(slow[i].readEach)) return;
            }
            client.readWholeReply(seconds(30));
        });
    }
    ASSERT_TRUE(waitFor(
        [&] { return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->bytes > 16u << 10; }); },
        seconds(10)))
        << "the replies did not start";

    threads.emplace_back([&] {
        const std::string init = "/a/b/video/v1/init.mp4";
        for (int round = 0; writing && round < 200; ++round) {
            for (const auto& target : {std::string("/master.mpd"), init}) {
                PacedClient client(port, 1 << 16);
                client.send(getRequest(port, target));
                const bool answered = client.readWholeReply(seconds(10));
                const bool right = target == init ? client.body() == test::generatedBody(init)
                                                  : client.body().find("\"v1\"") != std::string::npos;
                if (!answered || client.status() != 200 || !right) {
                    playerFaults.push_back(target + " answered " + std::to_string(client.status()));
                    return;
                }
            }
            if (writing) ++playersServed;
            std::this_thread::sleep_for(milliseconds(100));
        }
    });

    // A second user of the file, as the application's own downloader is: it opens the file, resumes
    // the finished download and chooses a further track, each a read or a write of the file.
    MediaDownloader::Ptr writer;
    std::unique_ptr<test::DownloadEvents> events;
    const auto refused = refusalOf([&] {
        writer = MediaDownloader::create(path);
        events = std::make_unique<test::DownloadEvents>(*writer);
        writer->start();
        writer->downloadTrack(test::trackWithId(*writer, "v2"));
    });
    const bool ended =
        refused.empty() && test::pumpUntil([&] { return events->finished + events->failures.size() > 0; }, seconds(60));
    writing = false;
    std::vector<size_t> receivedWhileWriting;
    for (const auto& client : clients) receivedWhileWriting.push_back(client->bytes);
    // The clients' pace, not a wait for the server: a reply shorter than a writer's time-out proves little.
    std::this_thread::sleep_until(slowStart + SlowAtLeast);
    slowOver = true;
    for (auto& thread : threads) thread.join();
    threads.clear();
    offline->stop();

    ASSERT_EQ(refused, "") << "the writer was refused";
    ASSERT_TRUE(ended) << "the writer never called back";
    for (const auto& failure : events->failures)
        ADD_FAILURE() << "the writer failed: " << failure->getErrorDescription();
    EXPECT_TRUE(writer->isDownloadFinished());
    EXPECT_TRUE(playerFaults.empty()) << playerFaults.front();
    EXPECT_GT(playersServed, 0);
    for (size_t i = 0; i < Slow; ++i) {
        SCOPED_TRACE(slow[i].target + " from " + std::to_string(slow[i].first));
        EXPECT_LT(receivedWhileWriting[i], slow[i].count) << "the reply was over before the writer was done";
        EXPECT_EQ(clients[i]->status(), slow[i].count == large.at(slow[i].target).size() ? 200 : 206);
        EXPECT_TRUE(clients[i]->body() == large.at(slow[i].target).substr(slow[i].first, slow[i].count))
            << "received " << clients[i]->body().size() << " of " << slow[i].count << " body bytes";
    }
}

/// A finished download of count chunks of the video track, written as the download writes it, of a
/// manifest in the folder at the origin.
void writeFinishedDownload(const std::string& path, int count, const std::string& folder) {
    const std::string manifestUrl = "http://origin.invalid" + folder + "/m.mpd";
    {
        DownloadRepository repository(path);
        repository.runInTransaction([&] {
            repository.saveUserValue("playlist", manifestWithSegments(count));
            repository.saveUserValue("playlistUrl", manifestUrl);
            repository.saveUserValue("v1", "1");
        });
    }
    auto downloader = MediaDownloader::create(path);
    const auto track = test::trackWithId(*downloader, "v1");
    ASSERT_NE(track, nullptr);
    std::vector<std::string> urls{downloader->composeFullOriginalUrlIfNeeded(track->getUrl())->str()};
    for (const auto& chunk : track->getChunks()) {
        urls.push_back(downloader->composeFullOriginalUrlIfNeeded(chunk->getUrl())->str());
    }
    downloader.reset();
    DownloadRepository repository(path);
    repository.runInTransaction([&] {
        for (const auto& url : urls) {
            repository.storeItem(url, std::make_shared<std::vector<char>>(url.begin(), url.end()));
        }
    });
}

const char* const FullDiskDatabase = "YV_FULL_DISK_DATABASE";
const char* const FullDiskFolder = "YV_FULL_DISK_FOLDER";

/// Runs in a child process whose temporary directory is on the full file system, as an application's
/// is on a device whose storage is full: opens, checks and serves the finished download there.
TEST(SharedDownloadFileFullDiskChild, OpensChecksAndServesTheDownload) {
    const char* path = std::getenv(FullDiskDatabase);
    const char* folder = std::getenv(FullDiskFolder);
    if (!path || !folder) GTEST_SKIP() << "runs only as the child of a full-disk test";
    {
        auto downloader = MediaDownloader::create(path);
        ASSERT_TRUE(downloader->isDownloadFinished());
    }
    auto offline = LocalContentServer::create(path);
    offline->start();
    const auto port = std::stoi(utils::Url(offline->getLocalUrl()).port());
    const auto manifest = test::httpGet(port, "/master.mpd");
    EXPECT_EQ(manifest.status, 200);
    EXPECT_NE(manifest.body.find("\"v1\""), std::string::npos);
    const auto target = std::string(folder) + "/video/v1/seg-2000.m4s";
    const auto chunk = test::httpGet(port, target);
    EXPECT_EQ(chunk.status, 200);
    EXPECT_EQ(chunk.body, "http://origin.invalid" + target);
    offline->stop();
}

TEST(SharedDownloadFile, AFinishedDownloadIsOpenedServedAndCheckedOnAFullFileSystem) {
    const struct {
        int chunks;
        std::string folder;
    } cases[] = {{20000, "/a/b"}, {10000, "/a/" + std::string(400, 'p')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chunks) + " chunks in " + c.folder.substr(0, 10));
        test::TemporaryDirectory directory;
        const auto made = directory.file("made.db");
        writeFinishedDownload(made, c.chunks, c.folder);
        const auto size = std::filesystem::file_size(made);
        test::SmallFileSystem disk(size + (1 << 20));
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const auto path = disk.file("d.db");
        ASSERT_TRUE(test::copyFile(made, path));
        disk.fill();
        const pid_t child = test::startTestChild(
            "SharedDownloadFileFullDiskChild.*",
            {std::string(FullDiskDatabase) + "=" + path, std::string(FullDiskFolder) + "=" + c.folder,
             "SQLITE_TMPDIR=" + disk.file(""), "TMPDIR=" + disk.file("")});
        ASSERT_GT(child, 0);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
        EXPECT_EQ(std::filesystem::file_size(path), size) << "reading wrote to the file";
    }
}

TEST(SharedDownloadFile, AFileThatCannotBeWrittenIsRefusedBeforeAnythingIsFetched) {
    std::string failing = "/a/b/video/v1/seg-2000";
    test::ContentOrigin origin(presentations(test::RelativeManifest, &failing));
    test::SmallFileSystem disk(16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const auto partial = disk.file("partial.db");
    const auto finished = disk.file("finished.db");
    {
        auto downloader = test::downloaderWithManifest(partial, origin.url(FirstManifest));
        test::downloadTracks(*downloader, {"v1"});
        EXPECT_FALSE(downloader->isDownloadFinished());
        auto done = test::downloaderWithManifest(finished, origin.url(FirstManifest));
        test::downloadTracks(*done, {"a1"});
        EXPECT_TRUE(done->isDownloadFinished());
    }
    // A writable file in a folder where no journal can be made, and then a read-only file system.
    test::SmallFileSystem folder(1 << 20);
    ASSERT_TRUE(folder.mounted());
    touch(folder.file("d.db"));
    ASSERT_TRUE(folder.makeReadOnly());
    ASSERT_TRUE(folder.bindFile(partial, folder.file("d.db")));
    failing.clear();
    for (const bool readOnlyFile : {false, true}) {
        SCOPED_TRACE(readOnlyFile ? "a read-only file system" : "a read-only folder");
        if (readOnlyFile) {
            ASSERT_TRUE(disk.makeReadOnly());
        }
        const auto path = readOnlyFile ? partial : folder.file("d.db");
        const auto requests = origin.requests().size();
        auto downloader = MediaDownloader::create(path);
        ASSERT_FALSE(downloader->isDownloadFinished());
        const auto refusal = refusalOf([&] { downloader->start(); });
        EXPECT_NE(refusal.find("cannot be written"), std::string::npos) << refusal;
        EXPECT_FALSE(downloader->isStarted());
        test::pumpFor(milliseconds(100));
        EXPECT_EQ(origin.requests().size(), requests);
    }
    // Nothing is missing from the finished one, so it is resumed, opened and served as on any disk.
    auto downloader = MediaDownloader::create(finished);
    EXPECT_NO_THROW(downloader->start());
    EXPECT_TRUE(downloader->isDownloadFinished());
    downloader.reset();
    expectFinishedAndServed(finished, origin.url(FirstManifest), "/a/b/audio/a1/seg-2000.m4s");
}

// A download, or a manifest fetched but not chosen from, with nothing chosen holds nothing to play:
// the downloader and the offline server agree that it is not finished.
TEST(SharedDownloadFile, ADownloadWithNothingChosenIsNotFinished) {
    test::ContentOrigin origin(presentations(test::RelativeManifest));
    const struct {
        const char* name;
        const char* chosen;
        bool stored;
    } cases[] = {
        {"a manifest retrieved, nothing chosen", nullptr, false},
        {"a stored manifest without a choice", nullptr, true},
        {"a stored choice that names no track", "v9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDirectory directory;
        const auto path = directory.file("d.db");
        auto downloader = test::downloaderWithManifest(path, origin.url(FirstManifest));
        if (c.stored) {
            DownloadRepository repository(path);
            repository.runInTransaction([&] {
                repository.saveUserValue("playlist", test::RelativeManifest);
                repository.saveUserValue("playlistUrl", origin.url(FirstManifest));
                if (c.chosen) repository.saveUserValue(c.chosen, "1");
            });
            downloader = MediaDownloader::create(path);
            ASSERT_NE(downloader->getPlaylist(), nullptr);
        }
        EXPECT_FALSE(downloader->isDownloadFinished());
        EXPECT_EQ(downloader->getProgress(), 0.0f);
        EXPECT_THROW(LocalContentServer::create(path), YVException);
    }
}

}  // namespace
}  // namespace yv::core::downloads
