#pragma once

/// The MD5 message digest of RFC 1321, computed by this library's own code.
///
/// An object belongs to the one caller that made it and takes no lock; separate objects may be used
/// on separate threads at once. It collects a message in pieces through `update` and yields its digest
/// once `finalize` has run; `init` starts a new message. Nothing here throws or fails.

#include <cstdint>
#include <ostream>
#include <string>

namespace yv {
namespace core {
namespace secure {
namespace external {

class MD5 {
public:
    MD5();
    /// Digests the whole text at once; the object is then finalized.
    explicit MD5(const std::string& text);

    void init();
    /// Ignored once the object is finalized; `init` starts a new message.
    void update(const unsigned char* input, unsigned int length);
    void update(const char* input, unsigned int length);
    /// Pads the message and computes the digest; a second call changes nothing.
    MD5& finalize();
    /// 32 lowercase hexadecimal digits, or the empty text while the object is not finalized.
    std::string hexdigest() const;

private:
    static constexpr unsigned int blockSize = 64;

    void transform(const unsigned char block[blockSize]);
    static void decode(std::uint32_t* output, const unsigned char* input, unsigned int length);
    static void encode(unsigned char* output, const std::uint32_t* input, unsigned int length);

    static std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    static std::uint32_t rotate_left(std::uint32_t x, int n);
    static void FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
                   std::uint32_t ac);
    static void GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
                   std::uint32_t ac);
    static void HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
                   std::uint32_t ac);
    static void II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
                   std::uint32_t ac);

    bool finalized;
    unsigned char buffer[blockSize];
    std::uint32_t count[2];
    std::uint32_t state[4];
    unsigned char digest[16];
};

std::ostream& operator<<(std::ostream& out, MD5 md5);

}  // namespace external
}  // namespace secure
}  // namespace core
}  // namespace yv

/// 32 lowercase hexadecimal digits of the MD5 of the text's bytes.
std::string md5(std::string text);
