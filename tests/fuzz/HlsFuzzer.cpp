#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"

using namespace yv::core::media::playlist::hls;

// Reads the bytes as a media and as a master playlist, writes both back, adds the media track to
// the master, and reads what the master then writes. What the parser writes must read back into
// tags that it writes as the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    HLSParser parser;
    auto tags = parser.parse(text);
    const std::string written = parser.compose(tags);
    auto again = parser.parse(written);
    if (parser.compose(again) != written) std::abort();

    auto media = std::make_shared<HLSMediaTrack>("t");
    try {
        media->parseChunks(text);
        media->makeM3u8();
    } catch (const yv::core::YVException&) {}
    media->makeTags();
    media->makeM3u8();
    try {
        auto master = std::make_shared<HLSMediaPlaylist>(text);
        master->makeM3u8();
        master->addTrack(media);
        HLSMediaPlaylist(master->makeM3u8()).makeM3u8();
    } catch (const yv::core::YVException&) {}
    return 0;
}
