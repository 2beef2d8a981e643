// Compares the time per segment of reading, of writing, and of rebuilding from the chunks a media
// playlist of 100,000 segments with that of 10,000; each should stay linear in the number of lines.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Figure.h"
#include "core/Log.h"
#include "core/media/playlist/hls/HLSMediaTrack.h"

namespace {

using namespace yv::core::media::playlist::hls;
using Clock = std::chrono::steady_clock;

std::string mediaPlaylist(int segments) {
    std::string text = "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int i = 0; i < segments; ++i) {
        text += "#EXTINF:2.000000,\n#EXT-X-BYTERANGE:11468@" + std::to_string(i * 11468) + "\nall.ts\n";
    }
    return text + "#EXT-X-ENDLIST\n";
}

double nanosecondsPerSegment(Clock::duration elapsed, int segments) {
    return std::chrono::duration<double, std::nano>(elapsed).count() / segments;
}

}  // namespace

int main() {
    // The parser's INFO and DEBUG lines are not what is measured.
    *_YVVantrelMacroLoggerLevel = yv::LogLevelError | yv::LogLevelAssert;
    const int rounds = 5;
    double read[2] = {1e300, 1e300};
    double write[2] = {1e300, 1e300};
    double rebuild[2] = {1e300, 1e300};
    const int sizes[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const int segments = sizes[i];
        const std::string text = mediaPlaylist(segments);
        for (int round = 0; round < rounds; ++round) {
            auto track = std::make_shared<HLSMediaTrack>("t");
            const auto start = Clock::now();
            track->parseChunks(text);
            const auto parsed = Clock::now();
            const std::string written = track->makeM3u8();
            const auto end = Clock::now();
            track->makeTags();
            const std::string rebuilt = track->makeM3u8();
            const auto rebuiltEnd = Clock::now();
            // The playlist holds nothing that a rebuild leaves out, so both roads write it as read.
            if (written != text || rebuilt != text) return 1;
            read[i] = std::min(read[i], nanosecondsPerSegment(parsed - start, segments));
            write[i] = std::min(write[i], nanosecondsPerSegment(end - parsed, segments));
            rebuild[i] = std::min(rebuild[i], nanosecondsPerSegment(rebuiltEnd - end, segments));
        }
    }
    bool met = yv::bench::printFigure({"hls.read.perSegment.100000vs10000", read[1], read[0], "ns", 1.5});
    met &= yv::bench::printFigure({"hls.write.perSegment.100000vs10000", write[1], write[0], "ns", 1.5});
    met &= yv::bench::printFigure({"hls.rebuild.perSegment.100000vs10000", rebuild[1], rebuild[0], "ns", 1.5});
    return met ? 0 : 2;
}
