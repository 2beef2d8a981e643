#pragma once

/// The reader and writer of one kind of m3u8 tag line.
///
/// A pure interface without a virtual destructor: every adapter is created straight into a shared
/// pointer constructed from its concrete type, which destroys it through that type. Adapters hold no
/// state, so one may serve any number of reads and writes one after the other.

#include <string>
#include <vector>

#include "core/media/playlist/hls/Tag.h"

namespace yv::core::media::playlist::hls {

class Adapter {
public:
    Adapter() = default;

    /// Reads the tag at the head of lines and removes the lines it consumed; null, with lines unchanged, when refused.
    virtual Tag::Ptr tryAdapt(std::vector<std::string>& lines) = 0;
    /// The lines of the tag, or none when the tag is not of this adapter's kind.
    virtual std::vector<std::string> composeLines(Tag::Ptr tag) = 0;

protected:
    ~Adapter() = default;
};

}  // namespace yv::core::media::playlist::hls
