#pragma once

/// A track that the application adds by URL, outside any manifest (typically a subtitle file).
///
/// Filled through its setters by its creator, then read through the MediaTrack interface. Its id is
/// fixed at construction. Not synchronised.

#include <string>
#include <utility>
#include <vector>

#include "core/media/playlist/MediaTrack.h"

namespace yv::core::media::playlist {

class SideloadTrack final : public MediaTrack {
public:
    explicit SideloadTrack(std::string id);
    ~SideloadTrack();

    const std::string& getUrl() override;
    MediaTrackType getType() override;
    std::vector<MediaChunk::Ptr>& getChunks() override;
    std::pair<int, int> getResolution() override;
    const std::string& getId() override;
    const std::string& getName() override;
    const std::string& getLanguage() override;
    int getBitrate() override;

    void setUrl(const std::string& url);
    void setType(MediaTrackType type);
    void setChunks(std::vector<MediaChunk::Ptr>& chunks);
    void setLanguage(const std::string& language);
    void setName(const std::string& name);
    void setBitrate(int bitrate);
    void setResolution(std::pair<int, int> resolution);

private:
    std::string id;
    std::string url;
    MediaTrackType type = MediaTrackType::None;
    std::vector<MediaChunk::Ptr> chunks;
    std::string language;
    std::string name;
    int bitrate = 0;
    std::pair<int, int> resolution{0, 0};
};

}  // namespace yv::core::media::playlist
