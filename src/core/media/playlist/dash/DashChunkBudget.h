#pragma once

/// Bounds what one manifest may expand to: at most a million chunks and 128 MiB of text over all
/// its tracks and chunks (their URLs, and the texts that every track of a set copies from it), so
/// that a hostile count (an S with r="2147483647", a one-tick duration, a long text shared by many
/// Representations) is refused before the memory is spent; and ten million timeline entries walked
/// in all, as every Representation walks its set's whole timeline again, even where the entries
/// yield no chunk.
///
/// One budget serves one expansion on one thread. Overspending throws YVException after an ERROR
/// line with the same text; what was spent before stays spent.

#include <cstddef>

namespace yv::core::media::playlist::dash {

class DashChunkBudget {
public:
    static constexpr unsigned long long MaxChunks = 1000000;
    static constexpr unsigned long long MaxTextBytes = 128ull * 1024 * 1024;
    static constexpr unsigned long long MaxTimelineEntries = 10000000;

    /// Takes the chunks from the budget, or throws when they do not fit.
    void reserveChunks(unsigned long long count);

    /// Takes the bytes of track or chunk text from the budget, or throws when they do not fit.
    void spendTextBytes(unsigned long long bytes);

    /// Takes the walk of that many timeline entries from the budget, or throws when it does not fit.
    void walkTimelineEntries(unsigned long long count);

private:
    unsigned long long chunks = 0;
    unsigned long long textBytes = 0;
    unsigned long long timelineEntries = 0;
};

}  // namespace yv::core::media::playlist::dash
