/*
 * Passes a null pointer to each operation in a table and expects the same exception type from all
 * of them. The objects are prepared first, each on its own database file, and the table holds one
 * closure per operation, run by a single loop. A last read checks that the refused writes left
 * nothing behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/YVException.h"
#include "core/downloads/DashIOProvider.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/FileDownloadQueue.h"
#include "core/downloads/FileFetcher.h"
#include "core/downloads/IOProviderFactory.h"
#include "core/downloads/MediaDownloader.h"
#include "core/network/NetworkRequest.h"
#include "core/network/localserver/LocalHttpServer.h"
#include "support/LogCapture.h"

// The operations of the download and network classes that take a shared pointer refuse a null one
// with YVException; none dereferences it.

namespace {

using namespace yv::core::downloads;
using yv::core::YVException;

TEST(NullArguments, AreRefusedByTheDownloadAndNetworkClasses) {
    yv::test::TemporaryDirectory directory;
    // Only the manifest is served, since no media has to be fetched; other targets get a 404.
    yv::test::ContentOrigin origin([](const std::string& target) {
        if (target == "/m.mpd")
            return yv::test::OriginAnswer{200, yv::test::withOrigin(yv::test::RelativeManifest, "")};
        return yv::test::OriginAnswer{404, ""};
    });
    auto downloader = yv::test::downloaderWithManifest(directory.file("d.db"), origin.url("/m.mpd"));
    // downloadTrack is called on this downloader, so its playlist has to be loaded: the null track
    // should be the only reason for a refusal.
    ASSERT_TRUE(downloader->getPlaylist());
    // A second downloader without a playlist, for the downloadPlaylist row.
    auto fresh = MediaDownloader::create(directory.file("fresh.db"));
    DownloadRepository repository(directory.file("r.db"));
    auto queue = std::make_shared<FileDownloadQueue>(directory.file("q.db"), 1);

    yv::test::LogCapture log;
    // The closures capture by reference and run only in the loop below, while everything they use
    // is still alive. The readChunk row passes a typed null pointer because readChunk can also be
    // called with an address, and the type selects the chunk version. In the
    // removeNotDownloadedTracks row the provider is created from a real downloader, so the null
    // reaches the inner call alone.
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"MediaDownloader::downloadPlaylist", [&] { fresh->downloadPlaylist(nullptr); }},
        {"MediaDownloader::downloadTrack", [&] { downloader->downloadTrack(nullptr); }},
        {"MediaDownloader::readChunk", [&] { downloader->readChunk(yv::core::media::playlist::MediaChunk::Ptr()); }},
        {"DashIOProvider::create", [] { DashIOProvider::create(nullptr); }},
        {"DashIOProvider::removeNotDownloadedTracks",
         [&] { DashIOProvider::create(downloader)->removeNotDownloadedTracks(nullptr); }},
        {"IOProviderFactory::createIOProvider", [] { IOProviderFactory().createIOProvider(nullptr); }},
        {"DownloadRepository::saveItem", [&] { repository.saveItem("u", nullptr); }},
        {"DownloadRepository::storeItem", [&] { repository.storeItem("u", nullptr); }},
        {"DownloadRepository::setItem", [&] { repository.setItem(nullptr); }},
        {"DownloadRepository::saveSideloadTrack", [&] { repository.saveSideloadTrack(nullptr); }},
        {"FileDownloadQueue::schedule", [&] { queue->schedule(nullptr); }},
        {"FileFetcher", [] { std::make_shared<FileFetcher>(nullptr); }},
        {"NetworkRequest", [] { std::make_shared<yv::core::network::NetworkRequest>(nullptr); }},
        {"LocalHttpServer::create", [] { yv::core::network::LocalHttpServer::create(nullptr); }},
    };
    // A row fails if nothing is thrown and also if another type of exception is. EXPECT lets the
    // remaining rows run after a failure, and the call's name tells which one it was.
    for (const auto& c : cases) EXPECT_THROW(c.run(), YVException) << c.call;
    // "u" is the key given to saveItem and storeItem above. An entry found here would mean that
    // one of them wrote before refusing its argument.
    EXPECT_EQ(repository.readItem("u"), nullptr);
}

}  // namespace
