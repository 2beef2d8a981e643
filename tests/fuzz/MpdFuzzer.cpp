#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/Log.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashParser.h"

using namespace yv::core::media::playlist;

// Any text yields a playlist, whose manifest can be written and read again, or an exception.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *_YVVantrelMacroLoggerLevel = 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        MediaPlaylistAdapter adapter;
        MediaPlaylist::Ptr playlist = adapter.adapt(text);
        auto dash = std::dynamic_pointer_cast<dash::DashMediaPlaylist>(playlist);
        if (!dash) __builtin_trap();
        dash::DashParser parser;
        std::string written = parser.createXml(dash->getModel());
        adapter.adapt(written);
    } catch (const std::exception&) {}
    return 0;
}
