// Measures what reading and expanding a manifest costs per chunk at 100,000 chunks against 10,000, for
// one repeated S and for one S per chunk, the peak heap that reading 100,000 chunks from one
// repeated S takes, and the peak heap of a manifest at the reader's limits: 10,000 Periods of four
// Representations (the most Periods and Representations), a million chunks between them (the most
// chunks).

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Figure.h"
#include "core/Log.h"
#include "core/media/playlist/dash/DashMediaPlaylist.h"

namespace {

size_t liveBytes = 0;
size_t peakBytes = 0;

}  // namespace

// Counts the heap that this program holds; a size header in front of every block keeps frees exact.
void* operator new(size_t size) {
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    liveBytes += size;
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    liveBytes -= *block;
    std::free(block);
}

void operator delete(void* pointer, size_t) noexcept {
    operator delete(pointer);
}

namespace {

using yv::core::media::playlist::dash::DashMediaPlaylist;

std::string manifest(const std::string& timeline) {
    return "<MPD profiles='p' minBufferTime='PT2S'><Period><AdaptationSet contentType='video'>"
           "<SegmentTemplate timescale='90000' initialization='video/$RepresentationID$/init.mp4' "
           "media='video/$RepresentationID$/segment-$Time$.m4s'><SegmentTimeline>" +
           timeline +
           "</SegmentTimeline></SegmentTemplate><Representation id='video-1080p' bandwidth='5000000'/>"
           "</AdaptationSet></Period></MPD>";
}

std::string repeatedS(int chunks) {
    return manifest("<S t='0' d='180000' r='" + std::to_string(chunks - 1) + "'/>");
}

std::string oneSPerChunk(int chunks) {
    std::string timeline = "<S t='0' d='180000'/>";
    for (int i = 1; i < chunks; ++i) timeline += "<S d='180000'/>";
    return manifest(timeline);
}

// Nanoseconds per chunk of one reading.
double costPerChunk(const std::string& text, int chunks) {
    const auto start = std::chrono::steady_clock::now();
    DashMediaPlaylist playlist(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (playlist.getTracks().at(0)->getChunks().size() != static_cast<size_t>(chunks)) std::abort();
    return std::chrono::duration<double, std::nano>(elapsed).count() / chunks;
}

// The best of several readings of either text, alternated, so that a change in the machine's state
// meets both sizes alike.
std::pair<double, double> bestCosts(const std::string& fewerText, int fewer, const std::string& moreText, int more) {
    double best[2] = {1e300, 1e300};
    for (int run = 0; run < 10; ++run) {
        best[0] = std::min(best[0], costPerChunk(fewerText, fewer));
        best[1] = std::min(best[1], costPerChunk(moreText, more));
    }
    return {best[0], best[1]};
}

// The bytes that the playlist holds once built, and the most held while it was being built.
std::pair<size_t, size_t> memoryOf(const std::string& text) {
    const size_t before = liveBytes;
    peakBytes = liveBytes;
    DashMediaPlaylist playlist(text);
    return {liveBytes - before, peakBytes - before};
}

std::string atTheLimits() {
    std::string text = "<MPD profiles='p' minBufferTime='PT2S'>";
    for (int period = 0; period < 10000; ++period) {
        text += "<Period duration='PT50S'>";
        for (int set = 0; set < 4; ++set) {
            text +=
                "<AdaptationSet contentType='video' mimeType='video/mp4' lang='en'><SegmentTemplate "
                "timescale='1000' duration='2000' initialization='$RepresentationID$/init.mp4' "
                "media='$RepresentationID$/segment-$Number$.m4s'/><Representation id='video-" +
                std::to_string(period) + "-" + std::to_string(set) +
                "' bandwidth='5000000' width='1920' height='1080' codecs='avc1.640028'/></AdaptationSet>";
        }
        text += "</Period>";
    }
    return text + "</MPD>";
}

}  // namespace

int main() {
    *_YVVantrelMacroLoggerLevel = yv::LogLevelError;
    using yv::bench::printFigure;
    const int fewer = 10000;
    const int more = 100000;
    const auto [repeatedFewer, repeatedMore] = bestCosts(repeatedS(fewer), fewer, repeatedS(more), more);
    bool met = printFigure({"dash.perChunk.repeatedS.100000vs10000", repeatedMore, repeatedFewer, "ns", 1.5});
    const auto [individualFewer, individualMore] = bestCosts(oneSPerChunk(fewer), fewer, oneSPerChunk(more), more);
    met &= printFigure({"dash.perChunk.SperChunk.100000vs10000", individualMore, individualFewer, "ns", 1.5});
    const auto [held, peak] = memoryOf(repeatedS(more));
    met &= printFigure({"dash.peakHeap.repeatedS.100000", peak / 1e6, 50, "MB", 1.0});
    yv::bench::printInformation("dash.heldHeap.repeatedS.100000", held / 1e6, "MB");
    const auto [heldAtTheLimits, peakAtTheLimits] = memoryOf(atTheLimits());
    met &= printFigure({"dash.peakHeap.atTheLimits", peakAtTheLimits / 1e6, 300, "MB", 1.0});
    yv::bench::printInformation("dash.heldHeap.atTheLimits", heldAtTheLimits / 1e6, "MB");
    return met ? 0 : 2;
}
