#pragma once

// Base64 of RFC 4648 with the standard alphabet and "=" padding, without line breaks. The decoder is
// lenient on purpose: it never fails, and stops at the first character outside the alphabet.
// Both functions keep no state and may be called from any thread.

#include <string>
#include <vector>

namespace yv {
namespace core {
namespace secure {
namespace external {

std::string base64_encode(const unsigned char* data, unsigned int length);

/// Decodes the leading run of alphabet characters; "=", white space, "-", "_" and any other byte end it.
/// A last group of two or three characters gives one or two bytes, a single leftover character none.
std::vector<unsigned char> base64_decode(const std::string& text);

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv
