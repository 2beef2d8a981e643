#pragma once

/// Bounds what one manifest may expand to: at most a million chunks and 256 MiB of chunk URL text
/// over all its tracks, so that a hostile count (an S with r="2147483647", a one-tick duration)
/// is refused before the memory is spent; and ten million timeline entries walked in all, as every
/// Representation walks its set's whole timeline again, even where the entries yield no chunk.
///
/// One budget serves one expansion on one thread. Overspending throws YVException after an ERROR
/// line with the same text; what was spent before stays spent.

#include <cstddef>

namespace yv::core::media::playlist::dash {

class DashChunkBudget {
public:
    static constexpr unsigned long long MaxChunks = 1000000;
    static constexpr unsigned long long MaxUrlBytes = 256ull * 1024 * 1024;
    static constexpr unsigned long long MaxTimelineEntries = 10000000;

    /// Takes the chunks from the budget, or throws when they do not fit.
    void reserveChunks(unsigned long long count);

    /// Takes the URL bytes from the budget, or throws when they do not fit.
    void spendUrlBytes(unsigned long long bytes);

    /// Takes the walk of that many timeline entries from the budget, or throws when it does not fit.
    void walkTimelineEntries(unsigned long long count);

private:
    unsigned long long chunks = 0;
    unsigned long long urlBytes = 0;
    unsigned long long timelineEntries = 0;
};

}  // namespace yv::core::media::playlist::dash
