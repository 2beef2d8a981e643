#pragma once

/// The segment encryption key of a media playlist: an "#EXT-X-KEY" line with its URI and METHOD.
///
/// The typed fields are a second view of the attribute list, which stays what is written; further
/// attributes, such as an IV, stay in the list untyped. Not synchronised.

#include <string>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class ExtKeyTag : public Tag {
public:
    ExtKeyTag();
    ~ExtKeyTag() override;

    const std::string& getUri() const;
    void setUri(const std::string& keyUri);
    /// Such as AES-128, or NONE.
    const std::string& getMethod() const;
    void setMethod(const std::string& keyMethod);

private:
    std::string uri;
    std::string method;
};

}  // namespace yv::core::media::playlist::hls
