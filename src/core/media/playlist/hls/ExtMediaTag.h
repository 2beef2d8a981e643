#pragma once

/// One rendition of a master playlist: an "#EXT-X-MEDIA" line.
///
/// The typed fields are a second view of the attribute list, which stays what is written; the
/// forced flag is carried by no line. The getters return copies. Not synchronised.

#include <string>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class ExtMediaTag : public Tag {
public:
    /// None stands for a missing TYPE and for one not listed here.
    enum class MediaType : int {
        None = 0,
        Audio = 1,
        Video = 2,
        Subtitles = 3,
    };

    ExtMediaTag();
    ~ExtMediaTag() override;

    MediaType getMediaType();
    void setMediaType(MediaType type);
    std::string getGroupId();
    void setGroupId(std::string id);
    std::string getLanguage();
    void setLanguage(std::string mediaLanguage);
    std::string getName();
    void setName(std::string mediaName);
    std::string getUri();
    void setUrl(std::string mediaUri);
    bool getAutoSelect();
    void setAutoSelect(bool value);
    bool getIsDefault();
    void setIsDefault(bool value);
    void setIsForced(bool value);

private:
    MediaType mediaType = MediaType::None;
    std::string groupId;
    std::string language;
    std::string name;
    std::string uri;
    bool autoSelect = false;
    bool isDefault = false;
    bool forced = false;
};

}  // namespace yv::core::media::playlist::hls
