/*
 * Copies the two strings given and hands them out by reference, so a reference is valid only while
 * the item lives.
 */
#include "core/downloads/DownloadItem.h"

namespace yv::core::downloads {

DownloadItem::DownloadItem(const std::string& itemUrl, const std::string& itemBinaryId)
    : url(itemUrl), binaryId(itemBinaryId) {}

const std::string& DownloadItem::getUrl() const {
    return url;
}

const std::string& DownloadItem::getBinaryId() const {
    return binaryId;
}

}  // namespace yv::core::downloads
