#pragma once

/// Brings the text of a manifest into UTF-8 before the XML library reads it, so that the element
/// model holds UTF-8 whatever the manifest was written in, and the copy that the writer declares as
/// UTF-8 reads back as it was.
///
/// Read are UTF-16 (told by its byte order mark or by how "<?" is spelled; a lone surrogate or a last
/// byte without its partner becomes U+FFFD), UTF-8 with or without a byte order mark (each piece that
/// is no UTF-8 character becomes U+FFFD, by the same decoder that repairs text for Java), and the
/// ISO-8859-1, US-ASCII and windows-1252 that an XML declaration names. A text that declares another
/// encoding is read only as long as it is plain ASCII. Stateless; safe on any thread.

#include <string>

namespace yv::core::media::playlist::dash {

class DashTextEncoding {
public:
    /// The text in UTF-8, up to its first zero character, behind a UTF-8 byte order mark (which makes
    /// the XML library read it as UTF-8, whatever its declaration says). Throws YVException, after an
    /// ERROR line with the same text, for a declared encoding that is not read, and for a character
    /// reference to what XML allows in no document (U+0000, a surrogate, U+FFFE, beyond U+10FFFF).
    static std::string toUtf8(const std::string& text);
};

}  // namespace yv::core::media::playlist::dash
