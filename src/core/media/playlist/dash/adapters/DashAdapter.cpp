/*
 * Builds and throws the null refusal in one place, so the nonNull template needs no exception
 * header.
 */
#include "core/media/playlist/dash/adapters/DashAdapter.h"

#include <string>

#include "core/YVException.h"

namespace yv::core::media::playlist::dash {

// The name must not be null, as it is appended to a std::string; the static_assert in nonNull
// ensures that for its calls.
void refuseNullPointer(const char* name) {
    YV_THROW_LOGGED(nullptr, std::string("NULL ") + name + " pointer passed");
}

}  // namespace yv::core::media::playlist::dash
