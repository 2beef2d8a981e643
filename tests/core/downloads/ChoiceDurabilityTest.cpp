/*
 * Kills a child process at one file change after another while it makes the first choice of a
 * download, and checks what each kill leaves in the database. The parent test passes the database
 * path, the manifest URL and the number of the fatal change in environment variables. The child
 * installs a counting SQLite file system, fetches the manifest and starts the count just before
 * the choice. The parent then reads the exit status, reopens the file and finishes the download
 * from it, until a child gets through the choice without being killed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ChildProcess.h"
#include "ContentOrigin.h"
#include "DownloadFixtures.h"
#include "DownloadTestFiles.h"
#include "core/YVException.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/SideloadTrack.h"
#include "support/MainQueuePump.h"

namespace yv::core::downloads {
namespace {

using media::playlist::MediaTrackType;
using media::playlist::SideloadTrack;
using std::chrono::seconds;

/// The default file system of the database engine, with every change that a file sees (a write, a
/// truncation, a sync, a removal) counted: the one that would be number killAt ends the process
/// with SIGKILL before it happens. Counting starts when killAt is set.
namespace killing {

sqlite3_vfs* real = nullptr;
// SQLite keeps pointers to this object and to methods for as long as they are in use, so both have
// static storage.
sqlite3_vfs vfs;
sqlite3_io_methods methods;
long changes = 0;
long killAt = 0;

// SQLite sees only the leading sqlite3_file, so base must stay the first member. The wrapped
// file's own object lies directly behind this struct, in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

// SIGKILL cannot be caught, so no destructor, rollback or flush runs. With killAt 3 two changes
// pass and the third is fatal; with killAt 0 nothing is counted. Callers must call this before
// they forward the operation.
void change() {
    if (killAt > 0 && ++changes >= killAt) ::kill(::getpid(), SIGKILL);
}

int close(sqlite3_file* file) {
    return realOf(file)->pMethods->xClose(realOf(file));
}
int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}
int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    change();
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}
int truncate(sqlite3_file* file, sqlite3_int64 size) {
    change();
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int sync(sqlite3_file* file, int flags) {
    change();
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int lock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int unlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int checkReservedLock(sqlite3_file* file, int* result) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), result);
}
int fileControl(sqlite3_file* file, int operation, void* argument) {
    return realOf(file)->pMethods->xFileControl(realOf(file), operation, argument);
}
int sectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int deviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<File*>(file);
    // The first byte behind the struct, in the extra room that install() adds to szOsFile.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int result = real->xOpen(real, name, shim->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so the shim offers
    // its methods only if the wrapped open set its own.
    shim->base.pMethods = shim->real->pMethods ? &methods : nullptr;
    return result;
}
int remove(sqlite3_vfs*, const char* name, int syncDirectory) {
    change();
    return real->xDelete(real, name, syncDirectory);
}
int access(sqlite3_vfs*, const char* name, int flags, int* result) {
    return real->xAccess(real, name, flags, result);
}
int fullPathname(sqlite3_vfs*, const char* name, int size, char* output) {
    return real->xFullPathname(real, name, size, output);
}

/// Makes the counting file system the default, so that the next database opened uses it.
void install() {
    real = sqlite3_vfs_find(nullptr);
    // The copy keeps the entries that are not replaced below, such as those for randomness,
    // sleeping and the time.
    vfs = *real;
    vfs.iVersion = 1;
    // SQLite allocates this many bytes for each open file. With a File of 16 bytes and a real size
    // of 120 it reserves 136, and the real file object starts at offset 16.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.zName = "killing";
    vfs.xOpen = open;
    vfs.xDelete = remove;
    vfs.xAccess = access;
    vfs.xFullPathname = fullPathname;
    methods = sqlite3_io_methods{};
    // At version 1 SQLite does not look for the shared memory and mapped file methods, which stay
    // null here. A write-ahead log is then possible only in exclusive locking mode.
    methods.iVersion = 1;
    methods.xClose = close;
    methods.xRead = read;
    methods.xWrite = write;
    methods.xTruncate = truncate;
    methods.xSync = sync;
    methods.xFileSize = fileSize;
    methods.xLock = lock;
    methods.xUnlock = unlock;
    methods.xCheckReservedLock = checkReservedLock;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    // The 1 makes this the default for databases opened from now on; a connection that is already
    // open stays on its old file system.
    ASSERT_EQ(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
}

}  // namespace killing

const char* const DatabaseVariable = "YV_CHOICE_DATABASE";
const char* const ManifestVariable = "YV_CHOICE_MANIFEST";
const char* const KillAtVariable = "YV_CHOICE_KILL_AT";
const char* const SideloadVariable = "YV_CHOICE_SIDELOAD";
constexpr int ReachedTheEnd = 0;
// RUN_ALL_TESTS returns 1 when a test fails, so 2 sets a choice that threw apart from a failed
// assertion in the child.
constexpr int ChoiceFailed = 2;

/// The first choice that the kills interrupt: a track of the manifest, or a side-loaded file.
media::playlist::MediaTrack::Ptr firstChoice(MediaDownloader& downloader, bool sideload) {
    if (!sideload) return test::trackWithId(downloader, "v1");
    auto track = std::make_shared<SideloadTrack>("subs");
    track->setUrl("subs/en.vtt");
    track->setType(MediaTrackType::Subtitle);
    track->setName("English");
    return track;
}

/// Runs in a child process that the test below starts: makes the first choice of a new download,
/// and is killed at the change of the file that the test names.
TEST(ChoiceKillChild, MakesTheFirstChoiceUntilKilled) {
    const char* path = std::getenv(DatabaseVariable);
    const char* manifest = std::getenv(ManifestVariable);
    const char* killAt = std::getenv(KillAtVariable);
    if (!path || !manifest || !killAt) GTEST_SKIP() << "runs only as the child of a durability test";
    // Has to come before the downloader opens its database, or no change would be counted.
    killing::install();
    auto downloader = test::downloaderWithManifest(path, manifest);
    ASSERT_NE(downloader->getPlaylist(), nullptr);
    const auto choice = firstChoice(*downloader, std::getenv(SideloadVariable) != nullptr);
    // Set only now, so that the changes made while creating the database and fetching the manifest
    // go uncounted and change 1 is the first after this point.
    killing::killAt = std::atol(killAt);
    try {
        downloader->downloadTrack(choice);
    } catch (...) {
        // _Exit runs no destructors or exit handlers, so tearing down the downloader cannot add
        // file changes after the choice.
        std::_Exit(ChoiceFailed);
    }
    std::_Exit(ReachedTheEnd);
}

/// Whether the file resumes the first choice; else it must hold no manifest, and the download starts
/// over. Either way the download then finishes and is served.
bool resumesTheChoice(const std::string& path, const std::string& manifestUrl, bool sideload) {
    auto downloader = MediaDownloader::create(path);
    const bool resumes = downloader->getPlaylist() != nullptr;
    if (resumes) {
        EXPECT_TRUE(downloader->hasCachedData());
        const auto scheduled = downloader->getScheduledTracks();
        EXPECT_EQ(scheduled.size(), 1u);
        for (const auto& track : scheduled) EXPECT_EQ(track->getId(), sideload ? "subs" : "v1");
        downloader->start();
    } else {
        EXPECT_FALSE(downloader->hasCachedData());
        EXPECT_TRUE(downloader->getScheduledTracks().empty());
        // The right side runs first, so the new downloader opens the file while the previous one
        // still exists.
        downloader = test::downloaderWithManifest(path, manifestUrl);
        downloader->downloadTrack(firstChoice(*downloader, sideload));
    }
    EXPECT_TRUE(test::pumpUntil([&] { return downloader->isDownloadFinished(); }, seconds(10)));
    downloader.reset();
    // The test below expects this same call to throw before the download is resumed; that it no
    // longer does shows that the file now holds a finished download.
    EXPECT_NO_THROW(LocalContentServer::create(path));
    return resumes;
}

// Each round gets a new directory, so the kills do not build on one another. If the choice makes
// 12 changes, children 1 to 12 are killed; child 13 meets no thirteenth change, exits with 0 and
// ends the loop.
TEST(ChoiceDurability, AKillAtAnyChangeOfTheFileDuringTheFirstChoiceLeavesOneThatResumesOrHoldsNoManifest) {
    test::ContentOrigin origin([](const std::string& target) {
        if (target == "/a/b/m.mpd") return test::OriginAnswer{200, test::RelativeManifest};
        return test::OriginAnswer{200, test::generatedBody(target)};
    });
    const auto manifestUrl = origin.url("/a/b/m.mpd");
    for (bool sideload : {false, true}) {
        SCOPED_TRACE(sideload ? "a side-loaded file" : "a track of the manifest");
        int resumed = 0;
        int startedOver = 0;
        bool reachedTheEnd = false;
        // The bound of 1000 stops the loop if no child ever gets through; the check of
        // reachedTheEnd after the loop then fails.
        for (long killAt = 1; !reachedTheEnd && killAt <= 1000; ++killAt) {
            SCOPED_TRACE("killed at change " + std::to_string(killAt));
            test::TemporaryDirectory directory;
            const auto path = directory.file("d.db");
            std::vector<std::string> variables{std::string(DatabaseVariable) + "=" + path,
                                               std::string(ManifestVariable) + "=" + manifestUrl,
                                               std::string(KillAtVariable) + "=" + std::to_string(killAt)};
            if (sideload) variables.push_back(std::string(SideloadVariable) + "=1");
            const pid_t child = test::startTestChild("ChoiceKillChild.*", variables);
            ASSERT_GT(child, 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), ReachedTheEnd);
                reachedTheEnd = true;
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            }
            // Checked before resumesTheChoice, which completes the download and so makes the file
            // one that can be served.
            EXPECT_THROW(LocalContentServer::create(path), YVException);
            const bool resumes = resumesTheChoice(path, manifestUrl, sideload);
            if (reachedTheEnd) {
                // The child returned from downloadTrack, so the choice must have been stored;
                // starting over is accepted only after a kill.
                EXPECT_TRUE(resumes);
            } else {
                ++(resumes ? resumed : startedOver);
            }
        }
        EXPECT_TRUE(reachedTheEnd);
        // At least one early kill must find the choice not yet stored, which shows that the count
        // begins early enough. The number of resumed choices is printed but not checked.
        EXPECT_GT(startedOver, 0);
        std::cout << (sideload ? "A side-loaded file" : "A track of the manifest") << ": " << resumed + startedOver
                  << " kills, " << startedOver << " left no manifest, " << resumed << " resumed the choice\n";
    }
}

}  // namespace
}  // namespace yv::core::downloads
