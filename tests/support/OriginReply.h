#pragma once

/// What one connection of a LoopbackOrigin does once it has read the request head: a script of
/// sends, pauses and ways to end. Without a closing step the origin closes the connection cleanly
/// at the end of the script (on TLS with the close_notify alert).

#include <chrono>
#include <string>
#include <vector>

namespace yv::test {

class OriginReply {
public:
    /// A 200 reply with a Content-Length that matches the body.
    static OriginReply ok(const std::string& body);
    /// A reply with the given status line text after "HTTP/1.0 " and the body.
    static OriginReply status(const std::string& statusText, const std::string& body = "");
    /// Reads the request and never answers, until the client closes or the origin goes.
    static OriginReply silence();

    /// The bytes in one write.
    OriginReply& send(const std::string& bytes);
    /// The bytes in writes of pieceSize, with a pause after each, so that they tend to arrive apart.
    OriginReply& sendInPieces(const std::string& bytes, size_t pieceSize,
                              std::chrono::milliseconds pauseBetween = std::chrono::milliseconds(1));
    OriginReply& sendByteByByte(const std::string& bytes);
    OriginReply& pause(std::chrono::milliseconds duration);
    /// Keeps the connection open and quiet until the client closes it or the origin goes.
    OriginReply& stayOpen();
    /// Ends with a TCP reset instead of a clean close.
    OriginReply& reset();
    /// On TLS, ends the TCP connection without sending close_notify.
    OriginReply& closeWithoutCloseNotify();
    /// On TLS, sends one session ticket after another, records that carry nothing for the reader, until
    /// the client goes or the origin stops; a plain connection stays open and quiet instead.
    OriginReply& sendSessionTicketsWithoutEnd();

    enum class Kind { Send, Pause, StayOpen, Reset, CloseWithoutCloseNotify, SessionTickets };
    struct Step {
        Kind kind;
        std::string bytes;
        std::chrono::milliseconds duration{0};
    };
    const std::vector<Step>& steps() const { return script; }

private:
    std::vector<Step> script;
};

}  // namespace yv::test
