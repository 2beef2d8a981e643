/*
 * Builds the script of a connection by appending steps in call order; nothing is sent here. The
 * builder methods return the same object so that calls chain, and the static factories return a
 * copy of the chain they start on a temporary.
 */
#include "support/OriginReply.h"

namespace yv::test {

OriginReply OriginReply::ok(const std::string& body) {
    return OriginReply().send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

OriginReply OriginReply::status(const std::string& statusText, const std::string& body) {
    // No Content-Length is sent, so the close of the connection marks the end of the body.
    return OriginReply().send("HTTP/1.0 " + statusText + "\r\n\r\n" + body);
}

OriginReply OriginReply::silence() {
    return OriginReply().stayOpen();
}

OriginReply& OriginReply::send(const std::string& bytes) {
    script.push_back({Kind::Send, bytes, {}});
    return *this;
}

OriginReply& OriginReply::sendInPieces(const std::string& bytes, size_t pieceSize,
                                       std::chrono::milliseconds pauseBetween) {
    // Five bytes with a pieceSize of 2 become sends of 2, 2 and 1, the last also followed by a
    // pause. Empty bytes add no step. pieceSize must be above zero, or offset would never advance.
    for (size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
        send(bytes.substr(offset, pieceSize));
        if (pauseBetween.count() > 0) pause(pauseBetween);
    }
    return *this;
}

OriginReply& OriginReply::sendByteByByte(const std::string& bytes) {
    return sendInPieces(bytes, 1);
}

OriginReply& OriginReply::pause(std::chrono::milliseconds duration) {
    script.push_back({Kind::Pause, {}, duration});
    return *this;
}

OriginReply& OriginReply::stayOpen() {
    script.push_back({Kind::StayOpen, {}, {}});
    return *this;
}

OriginReply& OriginReply::reset() {
    script.push_back({Kind::Reset, {}, {}});
    return *this;
}

OriginReply& OriginReply::closeWithoutCloseNotify() {
    script.push_back({Kind::CloseWithoutCloseNotify, {}, {}});
    return *this;
}

OriginReply& OriginReply::sendSessionTicketsWithoutEnd() {
    script.push_back({Kind::SessionTickets, {}, {}});
    return *this;
}

}  // namespace yv::test
