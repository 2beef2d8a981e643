#pragma once

/// A memory file system of a given size mounted over a directory of its own, for tests of a full or
/// read-only disk. Mounting needs the privilege to mount (root, or CAP_SYS_ADMIN); without it
/// mounted() is false and why() says so. Unmounted, and its directory removed, on destruction.

#include <string>
#include <vector>

namespace yv::test {

class SmallFileSystem {
public:
    explicit SmallFileSystem(unsigned long long bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return isMounted; }
    const std::string& why() const { return failure; }
    std::string file(const std::string& name) const { return root + "/" + name; }

    /// Writes a file of filler until the file system refuses more; returns the bytes still free (0).
    unsigned long long fill();
    /// Makes the whole file system read-only; false when the system refuses.
    bool makeReadOnly();
    /// Mounts the file source over target (which must exist), so that it is written through the
    /// source's file system whatever the target's is; undone on destruction.
    bool bindFile(const std::string& source, const std::string& target);

private:
    std::string root;
    bool isMounted = false;
    std::string failure;
    std::vector<std::string> bound;
};

/// Copies a file whole; false when it cannot.
bool copyFile(const std::string& from, const std::string& to);

}  // namespace yv::test
