#pragma once

/// A player's socket for the local server tests: connects to 127.0.0.1, sends bytes and reads
/// replies, every read bounded by a receive time-out so that a test never waits for ever.

#include <chrono>
#include <string>

namespace yv::test {

class LocalClient {
public:
    explicit LocalClient(int port, const char* address = "127.0.0.1");
    ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    void setReceiveBuffer(int size);
    void send(const std::string& bytes);

    /// One whole reply: the head and as many body bytes as it announces (none after a HEAD
    /// request); "" when the server closed first or the time-out passed.
    std::string readReply(bool afterHead = false);
    /// Everything until the server closes the connection; what came before the time-out otherwise.
    std::string readUntilClosed();
    /// True when the server closed the connection before sending anything more.
    bool closedByServer();
    /// Appends what one receive brings; false when the connection ended or the time-out passed.
    bool readSome(std::string& into);

    int descriptor;
    bool connected = false;
    /// Bytes received after the last whole reply.
    std::string pending;
};

/// "GET target HTTP/1.1" with the Host field that a player of the local URL sends.
std::string getRequest(int port, const std::string& target, const std::string& moreFields = "");

}  // namespace yv::test
