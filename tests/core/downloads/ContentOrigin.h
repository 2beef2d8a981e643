#pragma once

/// A content server on the loopback address for download tests: every request is answered by a
/// handler of its request target, on a thread of its own, so that parallel fetches run in parallel.
///
/// The handler runs on the origin's threads; the origin records every request target it receives.
/// stop() closes every connection, silent ones included, and refuses further connections, as an
/// origin that has gone away does.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace yv::test {

struct OriginAnswer {
    int status = 200;
    std::string body;
    /// Reads the request and never answers, until the origin stops.
    bool silent = false;
    /// Sends the head and this many body bytes only, then closes.
    long truncateAt = -1;
    /// Sends a 200 head without a length, then the body again and again until the client goes.
    bool endless = false;
    /// Further header lines of the reply, each ending in CR LF.
    std::string fields = std::string();
};

class ContentOrigin {
public:
    using Handler = std::function<OriginAnswer(const std::string& target)>;

    explicit ContentOrigin(Handler handler);
    ~ContentOrigin();
    ContentOrigin(const ContentOrigin&) = delete;
    ContentOrigin& operator=(const ContentOrigin&) = delete;

    int port() const { return listeningPort; }
    /// "http://127.0.0.1:" + port + target.
    std::string url(const std::string& target) const;
    void stop();

    int requestsFor(const std::string& target) const;
    std::vector<std::string> requests() const;

private:
    void acceptLoop();
    void serve(int socket);

    Handler handler;
    int listener = -1;
    int listeningPort = -1;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    mutable std::mutex lock;
    std::vector<std::thread> connections;
    std::vector<std::string> received;
};

/// The body that a generated origin serves for a target: a few kilobytes derived from the target.
std::string generatedBody(const std::string& target);

/// The answer of an origin that serves the manifest at /media/manifest.mpd and the files of the
/// folder beneath /media/: 404 for anything else.
OriginAnswer answerFromFolder(const std::string& folder, const std::string& manifest, const std::string& target);

}  // namespace yv::test
