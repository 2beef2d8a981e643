#include "SmallFileSystem.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace yv::test {

SmallFileSystem::SmallFileSystem(unsigned long long bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "yv-small-fs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no directory to mount on");
    root = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", root.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        isMounted = true;
        return;
    }
    const int error = errno;
    failure =
        std::string("cannot mount a small file system (") + std::strerror(error) + "): it needs root or CAP_SYS_ADMIN";
}

SmallFileSystem::~SmallFileSystem() {
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    if (isMounted) ::umount2(root.c_str(), MNT_DETACH);
    ::rmdir(root.c_str());
}

unsigned long long SmallFileSystem::fill() {
    FILE* filler = std::fopen(file("filler").c_str(), "wb");
    if (!filler) return 0;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {}
    // What is left is less than a block; bytes one at a time take it.
    while (std::fwrite(block, 1, 1, filler) == 1 && std::fflush(filler) == 0) {}
    std::fclose(filler);
    struct statvfs status {};
    if (::statvfs(root.c_str(), &status) != 0) return 0;
    return static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
}

bool SmallFileSystem::makeReadOnly() {
    return ::mount("tmpfs", root.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool SmallFileSystem::bindFile(const std::string& source, const std::string& target) {
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    bound.push_back(target);
    return true;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace yv::test
