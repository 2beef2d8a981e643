#pragma once

/// The record of one stored item of a download: the URL it was fetched from and the row id of its bytes.
///
/// Immutable once made, so it may be shared and read from any thread.

#include <memory>
#include <string>

namespace yv::core::downloads {

class DownloadItem {
public:
    using Ptr = std::shared_ptr<DownloadItem>;

    DownloadItem(const std::string& url, const std::string& binaryId);

    const std::string& getUrl() const;
    const std::string& getBinaryId() const;

private:
    std::string url;
    std::string binaryId;
};

}  // namespace yv::core::downloads
