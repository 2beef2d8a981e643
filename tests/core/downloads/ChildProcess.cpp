/*
 * Runs the test binary again through posix_spawn, with a gtest filter as its argument and an
 * extended copy of this process's environment.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace yv::test {

pid_t startTestChild(const std::string& filter, const std::vector<std::string>& variables) {
    // The added variables come first because getenv in common C libraries returns the first match,
    // so they win over inherited ones of the same name.
    std::vector<std::string> environment = variables;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    // Holds pointers into the strings, so it is filled only after environment has stopped growing.
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failure = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? pid : -1;
}

}  // namespace yv::test
