#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"

using namespace yv::core::media::playlist::hls;

// Reads the bytes as a master and as a media playlist and writes both back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto master = std::make_shared<HLSMediaPlaylist>(text);
        master->makeM3u8();
        master->makeTags();
        master->makeM3u8();
    } catch (const yv::core::YVException&) {}
    try {
        auto media = std::make_shared<HLSMediaTrack>("t");
        media->parseChunks(text);
        media->makeM3u8();
        media->makeTags();
        media->makeM3u8();
    } catch (const yv::core::YVException&) {}
    return 0;
}
