#pragma once

/// One variant stream of a master playlist: an "#EXT-X-STREAM-INF" line, the tag lines that stood
/// between it and its URL, and the URL line.
///
/// The typed fields are a second view of the attribute list, which stays what is written. The
/// getters return copies. Not synchronised.

#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class ExtStreamInfTag : public Tag {
public:
    ExtStreamInfTag();
    ~ExtStreamInfTag() override;

    int getProgramId();
    void setProgramId(int id);
    int getBandwidth();
    void setBandwidth(int bitsPerSecond);
    std::pair<int, int> getResolution();
    void setResolution(std::pair<int, int> widthAndHeight);
    std::string getUrl();
    void setUrl(std::string variantUrl);

    /// The variant's track id: "1-" and the bandwidth.
    std::string getId();

    /// The tags written between the EXT-X-STREAM-INF line and the URL, in line order.
    std::vector<Tag::Ptr> getTagsBeforeUri();
    void setTagsBeforeUri(std::vector<Tag::Ptr> tags);

private:
    int programId = -1;
    int bandwidth = -1;
    std::pair<int, int> resolution{0, 0};
    std::string url;
    std::vector<Tag::Ptr> tagsBeforeUri;
};

}  // namespace yv::core::media::playlist::hls
