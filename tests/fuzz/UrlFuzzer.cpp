#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/utils/Url.h"

using yv::core::utils::Url;

// Any bytes yield a value, a parse_error or a build_error; anything else escapes and is a finding.
// A reference that is given is a fixed point: normalising it again changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string reference = Url(text).reference();
        const Url again(reference);
        again.host();
        if (again.reference() != reference) std::abort();
    } catch (const Url::parse_error&) {
    } catch (const Url::build_error&) {}
    try {
        Url url(text);
        url.scheme();
        url.host();
        url.path();
        url.query();
        std::ostringstream diagnostic;
        url.output(diagnostic);
        url.request_target();
        url.str();
    } catch (const Url::parse_error&) {
    } catch (const Url::build_error&) {}
    return 0;
}
