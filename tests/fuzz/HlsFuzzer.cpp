#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/YVException.h"
#include "core/media/playlist/hls/HLSMediaPlaylist.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"
#include "core/media/playlist/hls/HLSParser.h"

using namespace yv::core::media::playlist::hls;

namespace {

using Road = std::function<std::string(const std::string&)>;

// What a road wrote must be at a fixed point: the same road writes it again unchanged.
void expectFixedPoint(const Road& road, const std::string& text) {
    std::string first;
    try {
        first = road(text);
    } catch (const yv::core::YVException&) {
        return;
    }
    std::string second;
    try {
        second = road(first);
    } catch (const yv::core::YVException&) {
        std::abort();
    }
    if (second != first) std::abort();
}

std::string throughTags(const std::string& text) {
    HLSParser parser;
    auto tags = parser.parse(text);
    return parser.compose(tags);
}

std::string throughMediaTags(const std::string& text, bool fromChunks) {
    auto track = std::make_shared<HLSMediaTrack>("t");
    track->parseChunks(text);
    if (fromChunks) track->makeTags();
    return track->makeM3u8();
}

std::string throughMaster(const std::string& text, bool fromTracks) {
    auto master = std::make_shared<HLSMediaPlaylist>(text);
    if (fromTracks) master->makeTags();
    return master->makeM3u8();
}

}  // namespace

// Reads the bytes on every road through which a playlist is read and written (its tags, a media
// playlist's tags and chunks, a master playlist's tags and tracks), each of which must reach a fixed
// point at once; then adds the media track to the master and reads what the master then writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    expectFixedPoint(throughTags, text);
    expectFixedPoint([](const std::string& t) { return throughMediaTags(t, false); }, text);
    expectFixedPoint([](const std::string& t) { return throughMediaTags(t, true); }, text);
    expectFixedPoint([](const std::string& t) { return throughMaster(t, false); }, text);
    expectFixedPoint([](const std::string& t) { return throughMaster(t, true); }, text);

    auto media = std::make_shared<HLSMediaTrack>("t");
    try {
        media->parseChunks(text);
    } catch (const yv::core::YVException&) {}
    media->makeTags();
    try {
        media->makeM3u8();
    } catch (const yv::core::YVException&) {}
    try {
        auto master = std::make_shared<HLSMediaPlaylist>(text);
        master->addTrack(media);
        HLSMediaPlaylist(master->makeM3u8()).makeM3u8();
    } catch (const yv::core::YVException&) {}
    return 0;
}
