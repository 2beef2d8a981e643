#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"

using namespace yv::core::media::playlist::hls;

// Reads the bytes as a media and as a master playlist, writes both back, adds the media track to
// the master, and reads what the master then writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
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
