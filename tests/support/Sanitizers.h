#pragma once

/// Whether this build runs under AddressSanitizer or ThreadSanitizer, for the tests whose measure a
/// sanitizer changes: the address space it reserves, or the pace of the library's own threads.

namespace yv::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

}  // namespace yv::test
