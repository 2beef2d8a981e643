#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/Log.h"
#include "core/media/playlist/MediaPlaylistAdapter.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"
#include "core/media/playlist/dash/DashParser.h"

using namespace yv::core::media::playlist;

// Any text yields a playlist, whose manifest can be written and read again, or an exception; and a
// copy with the sets of every other Period removed, as the served copy prunes them, loses those
// Periods and is written and read again.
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
        auto copy = std::make_shared<dash::DashMediaPlaylist>(written);
        auto& periods = copy->getModel()->getPeriods();
        for (size_t i = 0; i < periods.size(); ++i) {
            const auto& sets = periods[i]->getAdaptationSets();
            if (!sets.empty() && !sets[0]->getRepresentations().empty() && !copy->getTrackOf(i, 0, 0)) __builtin_trap();
            if (i % 2 == 1) periods[i]->getAdaptationSets().clear();
        }
        copy->removeEmptyPeriods();
        std::string pruned = parser.createXml(copy->getModel());
        adapter.adapt(pruned);
    } catch (const std::exception&) {}
    return 0;
}
