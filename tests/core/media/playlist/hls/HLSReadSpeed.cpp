// Prints the time per segment of reading and writing a media playlist of 10,000 and of 100,000
// segments, so that the two can be compared; reading should stay linear in the number of lines.
// Built beside the tests and run by hand: hlsReadSpeed

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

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
    for (int segments : {10000, 100000}) {
        const std::string text = mediaPlaylist(segments);
        double bestRead = 1e300, bestWrite = 1e300;
        for (int round = 0; round < rounds; ++round) {
            auto track = std::make_shared<HLSMediaTrack>("t");
            const auto start = Clock::now();
            track->parseChunks(text);
            const auto read = Clock::now();
            const std::string written = track->makeM3u8();
            const auto end = Clock::now();
            if (written.size() != text.size() - std::string(".000000").size() * segments) return 1;
            bestRead = std::min(bestRead, nanosecondsPerSegment(read - start, segments));
            bestWrite = std::min(bestWrite, nanosecondsPerSegment(end - read, segments));
        }
        std::printf("%7d segments: read %8.1f ns/segment, write %8.1f ns/segment (best of %d)\n", segments, bestRead,
                    bestWrite, rounds);
    }
    return 0;
}
