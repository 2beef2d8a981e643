#pragma once

/// Pumps the main queue on the calling thread, the way an application's loop does.

#include <chrono>
#include <functional>

namespace yv::test {

/// Calls Core::processMessages() until the condition holds or the deadline passes; returns whether it held.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

/// Pumps for the given time, whatever happens.
void pumpFor(std::chrono::milliseconds duration);

}  // namespace yv::test
