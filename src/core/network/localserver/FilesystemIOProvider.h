#pragma once

/// Reads whole files below a root directory for a subclass that serves them as IOProvider.
///
/// The root text is prefixed to the URI as it stands. A URI with a ".." segment, or one that would
/// extend the root's last name instead of starting below it, names no file; only regular files are
/// read. Keeps no state besides the root, so it may be used from any thread.

#include <memory>
#include <string>
#include <vector>

#include "core/network/localserver/IOProvider.h"

namespace yv::core::network {

class FilesystemIOProvider : public IOProvider {
public:
    explicit FilesystemIOProvider(std::string root);

    /// The whole file at root + uri, or null when there is none or the URI leaves the root.
    std::shared_ptr<std::vector<char>> getFileByURI(std::string uri);

private:
    std::string root;
};

}  // namespace yv::core::network
