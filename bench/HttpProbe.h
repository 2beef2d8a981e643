#pragma once

/// A minimal HTTP client for the benchmarks: one GET on a connection of its own to 127.0.0.1, read
/// up to the length that the reply's head gives, timed from the connect to the first byte of the
/// reply and to its end. Blocking; any thread.

#include <string>

namespace yv::bench {

struct Probe {
    /// Body bytes received.
    long long bytes = 0;
    double firstByteSeconds = 0;
    double seconds = 0;
    /// True when a head came with a Content-Length and the whole body followed it.
    bool complete = false;
};

Probe probe(int port, const std::string& target);

/// Connects to 127.0.0.1 at the port, with a receive buffer of that size when it is not 0: the
/// socket, which the caller closes, or -1 when no connection was made.
int connectLoopback(int port, int receiveBufferBytes = 0);

/// Connects as connectLoopback does and sends a GET of the target: the socket, or -1.
int sendGet(int port, const std::string& target, int receiveBufferBytes = 0);

}  // namespace yv::bench
