/*
 * Keeps three independent running totals, each checked against its limit before it grows, so a
 * refused request leaves its total unchanged.
 */
#include "core/media/playlist/dash/DashChunkBudget.h"

#include "core/YVException.h"
#include "core/utils/StringUtils.h"

namespace yv::core::media::playlist::dash {

void DashChunkBudget::reserveChunks(unsigned long long count) {
    // Compares with what is left, because a huge count added to the total could wrap around and
    // pass. The total never exceeds the limit, so the subtraction cannot wrap: after 999990
    // chunks, 10 more fit and 11 throw.
    if (count > MaxChunks - chunks) {
        YV_THROW_LOGGED(nullptr,
                        "Manifest expands to more than " + utils::toString<unsigned long long>(MaxChunks) + " chunks");
    }
    chunks += count;
}

void DashChunkBudget::spendTextBytes(unsigned long long bytes) {
    if (bytes > MaxTextBytes - textBytes) {
        YV_THROW_LOGGED(nullptr, "Manifest expands to more than " + utils::toString<unsigned long long>(MaxTextBytes) +
                                     " bytes of track and chunk text");
    }
    textBytes += bytes;
}

void DashChunkBudget::walkTimelineEntries(unsigned long long count) {
    if (count > MaxTimelineEntries - timelineEntries) {
        YV_THROW_LOGGED(nullptr, "Manifest expands to more than " +
                                     utils::toString<unsigned long long>(MaxTimelineEntries) + " timeline entries");
    }
    timelineEntries += count;
}

}  // namespace yv::core::media::playlist::dash
