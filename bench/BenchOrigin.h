#pragma once

/// A DASH origin on the loopback address in a child process of its own, so that its memory and its
/// threads are not the measured process's. It answers up to Workers requests at once, each on a
/// blocking thread of the child, with HTTP/1.0 and a Content-Length, and closes the connection.
///
/// A target "/b<size>-d<millis>-n<count>/manifest.mpd" gets a manifest of one video track with an
/// initialization segment and count - 1 media segments ("v1/init.mp4", "v1/seg-<time>.m4s" beside it); any
/// other target under such a folder gets size bytes, of any size, but one whose name is "endless" gets
/// a head without a length and then bytes until the client goes. Every reply waits millis first.
///
/// Construct it before the process starts any thread (it forks). The destructor kills and reaps the
/// child. Not copyable; one thread owns it.

#include <sys/types.h>

#include <string>

namespace yv::bench {

class BenchOrigin {
public:
    static constexpr int Workers = 32;

    BenchOrigin();
    ~BenchOrigin();
    BenchOrigin(const BenchOrigin&) = delete;
    BenchOrigin& operator=(const BenchOrigin&) = delete;

    int port() const { return listeningPort; }
    /// The folder of a presentation of count items of size bytes, each answered after millis.
    static std::string folder(long size, int millis, int count);
    /// "http://127.0.0.1:" + port + target.
    std::string url(const std::string& target) const;

private:
    int listeningPort = -1;
    pid_t child = -1;
};

}  // namespace yv::bench
