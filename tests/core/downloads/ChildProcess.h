#pragma once

/// Starts tests of this test binary in a process of their own, for tests that kill a download.
///
/// The child is started afresh rather than forked, since a fork of this many-threaded process may
/// copy a lock that some other thread held. Its output goes to /dev/null.

#include <sys/types.h>

#include <string>
#include <vector>

namespace yv::test {

/// Runs the tests that the gtest filter names, with "NAME=value" variables added to this process's
/// environment; returns the child's pid, or -1 when it could not be started.
pid_t startTestChild(const std::string& filter, const std::vector<std::string>& variables);

}  // namespace yv::test
