/*
 * Checks that what a DownloadRepository is given can be found again in its database file, mostly
 * by closing one repository and opening another on the same path. An item takes two steps, saving
 * the bytes and then registering the URL under the id that the first step returned. Some tests
 * write rows or open values through DataSource directly, to reach states that the repository calls
 * used here do not produce. The temporary directory is declared first in each test, so that it is
 * removed only after the repository is gone.
 */
#include "core/downloads/DownloadRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "DownloadTestFiles.h"
#include "core/YVException.h"
#include "core/dataaccess/DataSource.h"
#include "core/media/playlist/SideloadTrack.h"
#include "support/LogCapture.h"

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;

std::shared_ptr<std::vector<char>> bytes(const std::string& text) {
    return std::make_shared<std::vector<char>>(text.begin(), text.end());
}

// saveItem writes the bytes and returns their id, and setItem then adds the item that ties the URL
// to that id. The order is fixed, because the id exists only once the bytes are saved.
void store(DownloadRepository& repository, const std::string& url, const std::string& body) {
    const auto binaryId = repository.saveItem(url, bytes(body));
    repository.setItem(std::make_shared<DownloadItem>(url, binaryId));
}

TEST(DownloadRepository, ANewFileHoldsNothing) {
    test::TemporaryDirectory directory;
    test::LogCapture log;
    DownloadRepository repository(directory.file("new.db"));
    // Opening a path with no file behind it logs one failed open and goes on with an empty
    // repository, so the capture has to start before the constructor runs.
    EXPECT_EQ(log.count("Failed to open database file"), 1u);
    EXPECT_TRUE(repository.getItems().empty());
    EXPECT_EQ(repository.getItemCount(), 0u);
    // A key that was never set reads as an empty string, while a missing item reads as a null
    // pointer.
    EXPECT_EQ(repository.getUserValue("playlist"), "");
    EXPECT_EQ(repository.readItem("http://h/x"), nullptr);
    EXPECT_TRUE(repository.getSideloadTracks().empty());
}

TEST(DownloadRepository, AReopenedFileHasItsItemsInOrderAndTheirBytes) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        DownloadRepository repository(path);
        store(repository, "http://h/b", "second");
        // storeItem does in one call what store() does in two, and both kinds of item must survive
        // the reopening.
        repository.storeItem("http://h/a", bytes("first"));
        EXPECT_NE(repository.findItemByUrl("http://h/a"), nullptr);
        // Saving bytes again for a stored URL throws. The row count at the end of the test shows
        // that the refused bytes leave nothing behind: two items, two rows in "binary".
        EXPECT_THROW(repository.saveItem("http://h/a", bytes("again")), std::logic_error);
    }
    DownloadRepository reopened(path);
    const auto items = reopened.getItems();
    ASSERT_EQ(items.size(), 2u);
    // The order is that in which the items were added, not that of their URLs: b went in before a.
    EXPECT_EQ(items[0]->getUrl(), "http://h/b");
    EXPECT_EQ(items[1]->getUrl(), "http://h/a");
    EXPECT_NE(reopened.findItemByUrl("http://h/a"), nullptr);
    // The lookup is case-sensitive, so /A does not find /a.
    EXPECT_EQ(reopened.findItemByUrl("http://h/A"), nullptr);
    const auto data = reopened.readItem("http://h/a");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data->begin(), data->end()), "first");
    EXPECT_EQ(dataaccess::DataSource::create(path)->Get("binary", nullptr).size(), 2u);
}

// Each of the two rows is half an item: the first has a URL but no binaryId, the second a binaryId
// but no URL. Loading must skip both, which gives a count of 0.
TEST(DownloadRepository, AQueueRowThatDoesNotSayWhereTheBytesAreCountsAsNotStored) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        auto source = dataaccess::DataSource::create(path);
        source->Persist("queue", std::make_shared<dataaccess::DataSource::Row>(
                                     dataaccess::DataSource::Row{{"url", "http://h/no-bytes"}}));
        source->Persist("queue",
                        std::make_shared<dataaccess::DataSource::Row>(dataaccess::DataSource::Row{{"binaryId", "1"}}));
    }
    DownloadRepository repository(path);
    EXPECT_EQ(repository.getItemCount(), 0u);
    EXPECT_EQ(repository.findItemByUrl("http://h/no-bytes"), nullptr);
}

// An empty body still makes an item, so the URL is found, but reading it gives null just as for an
// unknown URL. Code that must tell the two apart has to ask findItemByUrl.
TEST(DownloadRepository, AnItemWithoutBytesReadsAsNull) {
    test::TemporaryDirectory directory;
    DownloadRepository repository(directory.file("d.db"));
    store(repository, "http://h/empty", "");
    EXPECT_NE(repository.findItemByUrl("http://h/empty"), nullptr);
    EXPECT_EQ(repository.readItem("http://h/empty"), nullptr);
}

// The server reads an item in pieces, as its socket takes them, in any order after a pause; the
// pieces must be the bytes of the whole read, and a store that closes must end its readers.
TEST(DownloadRepository, OpensAnItemToReadItInPiecesWhereItLies) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    std::string big(3u << 20, '\0');
    // The added i / 4096 shifts the pattern from one 4096-byte block to the next, so a piece read
    // from the wrong block shows up. For example, byte 0 is 0, but byte 4096 is (28672 + 1) % 251
    // = 59.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 4096) % 251);
    {
        DownloadRepository repository(path);
        store(repository, "http://h/small", "small");
        store(repository, "http://h/big", big);
        store(repository, "http://h/empty", "");
    }
    DownloadRepository repository(path);
    EXPECT_EQ(repository.openItem("http://h/none"), nullptr);
    EXPECT_EQ(repository.openItem("http://h/empty"), nullptr) << "as readItem reads it";
    const auto small = repository.openItem("http://h/small");
    ASSERT_NE(small, nullptr);
    std::string piece(5, '\0');
    // A read that asks for more than is left returns what there is: 100 bytes wanted from a 5-byte
    // item give 5. The buffer holds just those 5, so nothing may be written past the returned
    // count.
    EXPECT_EQ(small->read(0, &piece[0], 100), 5u);
    EXPECT_EQ(piece, "small");
    EXPECT_EQ(small->read(5, &piece[0], 1), 0u) << "past the end";

    const auto source = repository.openItem("http://h/big");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->size(), big.size());
    // This size does not divide the half of 1572864 bytes: 24 full pieces cover 1572504, and the
    // last one asks for the remaining 360. The pieces therefore also start at offsets that line up
    // with no round block size.
    const size_t pieceSize = 65521;
    std::string read(big.size(), '\0');
    // The second half first, then the first, with a release between.
    for (const size_t half : {big.size() / 2, size_t{0}}) {
        for (size_t at = half; at < half + big.size() / 2; at += pieceSize) {
            const size_t wanted = std::min(pieceSize, half + big.size() / 2 - at);
            ASSERT_EQ(source->read(at, &read[at], wanted), wanted) << at;
        }
        // The same source must go on serving reads after release(), here from offset 0.
        source->release();
    }
    EXPECT_TRUE(read == big) << "the pieces differ from the stored bytes";

    // From here on the name store means this DataSource and hides the helper function above.
    auto store = dataaccess::DataSource::create(path);
    const auto id = repository.findItemByUrl("http://h/big")->getBinaryId();
    const auto open = store->openBinaryValue("binary", id, "data");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->read(1, &piece[0], 2), 2u);
    store->close();
    // An open value does not keep its closed store usable: a further read throws instead of
    // returning 0, which would look like the end of the data.
    EXPECT_THROW(open->read(3, &piece[0], 2), YVException);
    // The DataSource is a temporary that is destroyed at the end of this statement, so only the
    // opened value is left when it is read.
    const auto orphan = dataaccess::DataSource::create(path)->openBinaryValue("binary", id, "data");
    ASSERT_NE(orphan, nullptr) << "a source that outlives its store";
    EXPECT_THROW(orphan->read(0, &piece[0], 2), YVException);
}

// Saving under a key that already has a value changes nothing: after "a" and then "b", the key
// still reads "a", also after reopening. To replace a value, a caller has to remove the key first.
TEST(DownloadRepository, TheValueSavedFirstWinsUntilTheKeyIsRemoved) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        DownloadRepository repository(path);
        repository.saveUserValue("k", "a");
        EXPECT_EQ(repository.getUserValue("k"), "a");
        repository.saveUserValue("k", "b");
        repository.saveUserValue("other", "c");
        EXPECT_EQ(repository.getUserValue("k"), "a");
    }
    DownloadRepository reopened(path);
    EXPECT_EQ(reopened.getUserValue("k"), "a");
    reopened.removeUserValue("k");
    EXPECT_EQ(reopened.getUserValue("k"), "");
    // A fresh repository reads the file while the first is still open, so this passes only if the
    // removal has already been written and not just dropped from memory. The other key must be
    // untouched by it.
    EXPECT_EQ(DownloadRepository(path).getUserValue("k"), "");
    EXPECT_EQ(DownloadRepository(path).getUserValue("other"), "c");
}

TEST(DownloadRepository, KeepsOneSideloadedTrackPerUrlAndReadsItBack) {
    test::TemporaryDirectory directory;
    const auto path = directory.file("d.db");
    {
        DownloadRepository repository(path);
        auto track = std::make_shared<SideloadTrack>("subs-en");
        track->setUrl("http://h/subs.vtt");
        track->setType(MediaTrackType::Subtitle);
        track->setName("English");
        track->setLanguage("en");
        repository.saveSideloadTrack(track);
        // The capture starts after the first save, so the single message counted belongs to the
        // repeated one.
        test::LogCapture log;
        repository.saveSideloadTrack(track);
        EXPECT_EQ(log.count("is already saved in DB"), 1u);
        store(repository, "http://h/stored.vtt", "WEBVTT");
        auto stored = std::make_shared<SideloadTrack>("stored");
        stored->setUrl("http://h/stored.vtt");
        // This URL is already held as a downloaded item, so the track is refused too. That is why
        // only two tracks are expected below, one of them from the row written by hand.
        repository.saveSideloadTrack(stored);
        EXPECT_EQ(log.count("Ignoring saving of URL"), 1u);
    }
    {
        auto source = dataaccess::DataSource::create(path);
        // The row has no id, no type and an empty bitrate. Reading it back must fall back to the
        // URL as id, to None as type and to 0 as bitrate.
        source->Persist("sideloadedTracks", std::make_shared<dataaccess::DataSource::Row>(dataaccess::DataSource::Row{
                                                {"url", "http://h/anonymous.vtt"}, {"bitrate", ""}}));
    }
    const auto tracks = DownloadRepository(path).getSideloadTracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->getId(), "subs-en");
    EXPECT_EQ(tracks[0]->getType(), MediaTrackType::Subtitle);
    EXPECT_EQ(tracks[0]->getName(), "English");
    EXPECT_EQ(tracks[0]->getLanguage(), "en");
    EXPECT_EQ(tracks[1]->getId(), "http://h/anonymous.vtt");
    EXPECT_EQ(tracks[1]->getType(), MediaTrackType::None);
    EXPECT_EQ(tracks[1]->getBitrate(), 0);
}

}  // namespace
}  // namespace yv::core::downloads
