#pragma once

/// Pumps the main queue on the calling thread, the way an application's loop does.

#include <chrono>
#include <functional>

namespace yv::test {

/// Calls Core::processMessages() until the condition holds or the deadline passes; returns whether it held.
bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline);

/// Pumps for the given time, whatever happens.
void pumpFor(std::chrono::milliseconds duration);

/// Runs what earlier work left on the main queue, so that a test starts from an empty queue. Work that
/// keeps posting itself, such as the check of a running timer, is not drained.
void drainMainQueue();

}  // namespace yv::test
