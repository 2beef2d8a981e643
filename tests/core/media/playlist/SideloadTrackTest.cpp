/*
 * Checks what a new SideloadTrack holds, and that it copies the chunk list it is given but shares
 * ownership of the chunks, which a counter in their destructor makes visible.
 */
#include "core/media/playlist/SideloadTrack.h"

#include <gtest/gtest.h>

namespace {

using namespace yv::core::media::playlist;

// Adds one to the caller's counter when destroyed. The counter is held by reference, so it must
// outlive the chunk.
class CountedChunk final : public MediaChunk {
public:
    explicit CountedChunk(int& destroyed) : destroyed(destroyed) {}
    ~CountedChunk() { ++destroyed; }
    const std::string& getUrl() override { return url; }
    float getDuration() override { return 1; }

private:
    int& destroyed;
    std::string url = "c.m4s";
};

TEST(SideloadTrack, StartsEmptyWithItsId) {
    auto track = std::make_shared<SideloadTrack>("sub-en");
    EXPECT_EQ(track->getId(), "sub-en");
    EXPECT_EQ(track->getType(), MediaTrackType::None);
    EXPECT_EQ(track->getBitrate(), 0);
    EXPECT_EQ(track->getResolution(), std::make_pair(0, 0));
    EXPECT_TRUE(track->getUrl().empty() && track->getName().empty() && track->getLanguage().empty());
    EXPECT_TRUE(track->getChunks().empty());
}

TEST(SideloadTrack, CopiesTheChunkListButSharesTheChunks) {
    int destroyed = 0;
    auto track = std::make_shared<SideloadTrack>("t");
    {
        std::vector<MediaChunk::Ptr> chunks{std::make_shared<CountedChunk>(destroyed)};
        track->setChunks(chunks);
        // Grows only the caller's list; the track's copy stays at one chunk.
        chunks.push_back(std::make_shared<CountedChunk>(destroyed));
        ASSERT_EQ(track->getChunks().size(), 1u);
        EXPECT_EQ(track->getChunks()[0], chunks[0]);
    }
    // Only the added chunk is gone, as the track still owns the first.
    EXPECT_EQ(destroyed, 1);
    MediaTrack::Ptr base = track;
    track.reset();
    EXPECT_NE(std::dynamic_pointer_cast<SideloadTrack>(base), nullptr);
    // Drops the last owner of the track, and with it the first chunk.
    base.reset();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
