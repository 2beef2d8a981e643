/*
 * Checks that rows the store has acknowledged survive a killed writer, a file size limit and a
 * capped page count, and that concurrent writers each get their own row ids. The kill and
 * size-limit tests start this same executable as a child, which stores rows and sends an Ack
 * through a pipe after Persist returns. The parent gathers the acks, ends or awaits the child,
 * then reopens the file and compares. Payloads are computed from round and seq, so the parent can
 * rebuild the expected bytes without receiving them.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Error.h"
#include "core/dataaccess/DataSource.h"
#include "core/dataaccess/StoreTestSupport.h"

extern char** environ;

namespace {

using yv::core::dataaccess::DataSource;
using yv::test::bytesIn;
using yv::test::countIn;
using yv::test::text;
using yv::test::textIn;

/// Bytes that only this (round, seq) produces, of a length that varies from row to row.
std::string payloadFor(int round, int seq) {
    // The seed differs for each pair as long as seq stays below 100003: (1, 0) gives 100004 and
    // (1, 1) gives 100005. The + 1 keeps (0, 0) away from seed 0, which this generator replaces by
    // 1 and which would then share its bytes with (0, 1).
    std::minstd_rand generator(static_cast<unsigned>(round * 100003 + seq + 1));
    // The length runs from 1 to 40000, so no payload is empty. The parent gets the same length and
    // bytes for the same arguments.
    std::string payload(1 + generator() % 40000, '\0');
    for (auto& byte : payload) byte = static_cast<char>(generator());
    return payload;
}

// Builds five values; read back with its id, the row has six entries. a and b start equal and are
// later updated together, so a difference between them reveals an update that was stored by
// halves.
DataSource::MixedRowPtr logRow(int round, int seq) {
    auto row = std::make_shared<DataSource::MixedRow>();
    (*row)["round"] = text(std::to_string(round));
    (*row)["seq"] = text(std::to_string(seq));
    (*row)["payload"] = yv::test::bytes(payloadFor(round, seq));
    (*row)["a"] = text("new");
    (*row)["b"] = text("new");
    return row;
}

/// What a writer reports once Persist has returned: the row it stored, or the token it wrote into a and b.
struct Ack {
    // Four 32-bit fields make 16 bytes without padding. The struct crosses the pipe as raw memory,
    // which works because both ends run the same executable.
    int32_t id;
    int32_t round;
    int32_t seq;
    // 0 means that this ack reports no update. It can't be mistaken for one, since the first
    // update happens at seq 2.
    int32_t update;
};

/// Writes rows, and every third time updates the row before, acknowledging each through the pipe.
/// Runs in a child process until it is killed or a write fails; never returns.
[[noreturn]] void writeRowsForever(const std::string& path, int round, int fd) {
    try {
        auto store = DataSource::create(path);
        for (int seq = 0;; ++seq) {
            // The ack is built from the id that Persist returns, so it can't be sent before the
            // row is stored. A kill between the two leaves a stored row without an ack, which the
            // checks accept.
            Ack ack{std::stoi(store->Persist("log", logRow(round, seq))), round, seq, 0};
            // 16 bytes are far below the size up to which a pipe write is atomic, so a kill can't
            // leave part of an ack in the pipe.
            if (write(fd, &ack, sizeof ack) != sizeof ack) _exit(3);
            // True for seq 2, 5, 8 and so on. The row updated is the one just stored: at seq 2 its
            // a and b both become "u2".
            if (seq % 3 == 2) {
                const std::string token = "u" + std::to_string(seq);
                // Carries just the id and the two changed values; the checks expect round, seq and
                // payload to outlive such a partial update.
                auto update = std::make_shared<DataSource::MixedRow>();
                (*update)["id"] = text(std::to_string(ack.id));
                (*update)["a"] = text(token);
                (*update)["b"] = text(token);
                store->Persist("log", update);
                // The second ack repeats the id with update set, so an updated row appears twice
                // in the parent's list, first with update 0.
                ack.update = seq;
                if (write(fd, &ack, sizeof ack) != sizeof ack) _exit(3);
            }
        }
    } catch (const yv::Error::Ptr& error) {
        // An exit status keeps eight bits, so error 401 leaves as 145. _exit ends the child at
        // once, without running the test framework's own shutdown.
        _exit(error->getErrorCode() % 256);
    } catch (...) {
        _exit(2);
    }
}

/// Reads whole acknowledgements until count of them have arrived, the pipe ends, or the deadline passes.
bool readAcks(int fd, std::vector<Ack>& acks, size_t count) {
    // count is the wanted size of acks as a whole, not the number to add, and more may be appended
    // than asked for. False means the deadline passed; the end of the pipe gives true even when
    // fewer acks came, so SIZE_MAX reads until the writer is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string pending;
    while (acks.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which alone decides
        // when to give up.
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[sizeof(Ack) * 16];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return true;
        pending.append(buffer, static_cast<size_t>(got));
        // Takes whole acks and keeps a remainder for the next read: 40 pending bytes would give
        // two acks and leave 8.
        while (pending.size() >= sizeof(Ack)) {
            Ack ack;
            std::memcpy(&ack, pending.data(), sizeof ack);
            acks.push_back(ack);
            pending.erase(0, sizeof ack);
        }
    }
    return true;
}

/// Every acknowledged row and update is there whole, and no row of the file is torn.
void expectWholeRows(const std::string& path, const std::vector<Ack>& acks) {
    std::map<std::string, DataSource::MixedRowPtr> byId;
    {
        // The store opens the file before countIn does. SQLite rolls back a journal left by a
        // killed writer when a connection that may write first reads the file, and countIn's
        // read-only one could not. The scope releases the store again before the counts.
        auto store = DataSource::create(path);
        // Rows that came back with the same id would collapse into one entry here, and the row
        // count at the end would then disagree.
        for (const auto& row : store->GetMixedRows("log", nullptr)) byId[textIn(row, "id")] = row;
    }
    for (const auto& [id, row] : byId) {
        // Six entries are the id and the five values of logRow. A failed ASSERT leaves this
        // function but not the test that called it.
        ASSERT_EQ(row->size(), 6u) << "row " << id << " is torn";
        const int round = std::stoi(textIn(row, "round"));
        const int seq = std::stoi(textIn(row, "seq"));
        // The payload is rebuilt from the round and seq found in the row itself, so rows whose ack
        // was never sent are checked too.
        EXPECT_EQ(bytesIn(row, "payload"), payloadFor(round, seq)) << "row " << id;
        EXPECT_EQ(textIn(row, "a"), textIn(row, "b")) << "row " << id;
    }
    for (const auto& ack : acks) {
        const auto found = byId.find(std::to_string(ack.id));
        ASSERT_NE(found, byId.end()) << "acknowledged row " << ack.id << " is lost";
        EXPECT_EQ(textIn(found->second, "round"), std::to_string(ack.round));
        EXPECT_EQ(textIn(found->second, "seq"), std::to_string(ack.seq));
        // Without an acknowledged update a may still hold a token, because the kill can fall
        // between storing the update and reporting it. So a is compared just for acks that report
        // one.
        if (ack.update) {
            EXPECT_EQ(textIn(found->second, "a"), "u" + std::to_string(ack.update));
        }
    }
    // Counting in the tables also finds leftovers that GetMixedRows might not show, such as a row
    // record without values. The id is not among the values, so 10 rows must have 50 of them.
    EXPECT_EQ(countIn(path, "select count(*) from rows"), static_cast<long long>(byId.size()));
    EXPECT_EQ(countIn(path, "select count(*) from row_values"), static_cast<long long>(byId.size() * 5));
}

const char* const WriterPathVariable = "YV_STORE_WRITER_PATH";
const char* const WriterRoundVariable = "YV_STORE_WRITER_ROUND";
const char* const WriterPipeVariable = "YV_STORE_WRITER_PIPE";
const char* const WriterFileLimitVariable = "YV_STORE_WRITER_FILE_LIMIT";

/// Runs in a child process that a test below starts: writes rows until it is killed or a write fails.
TEST(StoreWriterChild, WritesRowsUntilKilledOrRefused) {
    // In an ordinary run the variable is unset and the test skips itself; Writer sets it for the
    // child.
    const char* path = std::getenv(WriterPathVariable);
    if (!path) GTEST_SKIP() << "runs only as the child of a durability test";
    if (const char* limit = std::getenv(WriterFileLimitVariable)) {
        // By default SIGXFSZ would end the process at the limit. Ignored, it lets the write fail
        // with an error that the store can report. Both calls come before the store is opened, so
        // the limit covers all its writes.
        signal(SIGXFSZ, SIG_IGN);
        rlimit fileSize{static_cast<rlim_t>(std::atol(limit)), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    // Writer sets round and pipe together with the path, so both exist once the path does. The
    // call leaves through _exit or a signal, so this test never reports a result of its own.
    writeRowsForever(path, std::atoi(std::getenv(WriterRoundVariable)), std::atoi(std::getenv(WriterPipeVariable)));
}

/// A writer in a process of its own, started afresh rather than forked, since a fork of this
/// many-threaded process may copy a lock that some other thread held. A writer still running when the
/// test ends, as after a failed check, is killed, so that nothing waits on it.
class Writer {
public:
    Writer(const std::string& path, int round, long fileSizeLimit = 0) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        // The read end closes when the child starts its program. The write end stays open across
        // that step under the same number, which is why the number can be passed as text.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> environment{std::string(WriterPathVariable) + "=" + path,
                                             std::string(WriterRoundVariable) + "=" + std::to_string(round),
                                             std::string(WriterPipeVariable) + "=" + std::to_string(fds[1])};
        // 0 stands for no limit: the variable is left out and the child keeps its inherited
        // limits.
        if (fileSizeLimit > 0) {
            environment.push_back(std::string(WriterFileLimitVariable) + "=" + std::to_string(fileSizeLimit));
        }
        for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
        std::vector<char*> envp;
        // The pointers refer to the strings' own buffers, so environment must be complete before
        // this loop and must outlive the spawn call.
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // Linux resolves this path to the running program, so the child is this test executable,
        // narrowed by the filter to the writer test.
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=StoreWriterChild.*";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failure = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its copy of the write end. While it stayed open, readAcks
        // would see no end of the pipe after the writer's death and would run into its deadline.
        close(fds[1]);
        fd = fds[0];
        if (failure != 0) {
            pid = -1;
            throw std::runtime_error("the writer could not be started");
        }
    }
    ~Writer() {
        // The check matters beyond skipping work: kill with pid -1 would signal every process this
        // user may signal.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(fd);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    /// The read end of the pipe that carries the writer's acknowledgements.
    int output() const { return fd; }
    /// Sends the signal (none for 0), waits until the writer has ended and returns its wait status.
    int stop(int signal) {
        if (signal) ::kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        // Marks the child as reaped, so the destructor neither signals nor awaits a pid that the
        // system may have reused. Call stop once per writer; the pipe stays readable afterwards.
        pid = -1;
        return status;
    }

private:
    pid_t pid = -1;
    int fd = -1;
};

TEST(StoreDurability, AWriterKilledAtAnyMomentLeavesEveryAcknowledgedRowWholeAndNoTornOne) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("killed.db");
    const unsigned seed = std::random_device()();
    // Prints the seed with any failure, since the seed fixes the ack counts and delays drawn
    // below.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::minstd_rand random(seed);

    std::vector<Ack> acks;
    for (int round = 1; round <= 12; ++round) {
        Writer writer(path, round);
        // Waits for 1 to 40 acks beyond those of earlier rounds, then spins for up to 2999
        // microseconds, so that the kill can land at any point of a write.
        ASSERT_TRUE(readAcks(writer.output(), acks, acks.size() + 1 + random() % 40));
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
        while (std::chrono::steady_clock::now() < until) {}
        const int status = writer.stop(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        // Acks sent before the kill may still lie in the pipe, and their rows must be checked as
        // well. The dead child holds no write end any more, so this read ends.
        ASSERT_TRUE(readAcks(writer.output(), acks, SIZE_MAX));
        // acks spans all rounds so far, so each kill is also checked against the rows of earlier
        // rounds in the same file.
        expectWholeRows(path, acks);
    }
}

TEST(StoreDurability, AFileSizeLimitFailsTheRowWithoutLosingAnyAndStorageWorksAgainAfter) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("limited.db");
    DataSource::create(path)->Persist("log", logRow(0, 0));
    std::vector<Ack> acks;
    // The limit is 262144 bytes. With payloads averaging about 20000 bytes, the writer gets
    // through some rows before it is refused.
    Writer writer(path, 1, 256 * 1024);
    ASSERT_TRUE(readAcks(writer.output(), acks, SIZE_MAX));
    // The pipe has already ended, so no signal is needed and this collects the exit status of a
    // child that stopped by itself.
    const int status = writer.stop(0);
    ASSERT_TRUE(WIFEXITED(status));
    // SQLite reports a write beyond the limit as an I/O error, not as a full disk.
    EXPECT_EQ(WEXITSTATUS(status), 401 % 256);
    // Without this check, a writer refused at its very first row would pass with nothing compared.
    ASSERT_FALSE(acks.empty());
    expectWholeRows(path, acks);
    EXPECT_NO_THROW(DataSource::create(path)->Persist("log", logRow(2, 0)));
}

// Borrowed from the store that opened it: valid while that store lives, and not to be closed here.
sqlite3* capturedConnection = nullptr;

int captureConnection(sqlite3* connection, const char**, const sqlite3_api_routines*) {
    // SQLite calls this for each connection opened while it is registered, so the latest one wins.
    // A result other than SQLITE_OK would make the opening fail.
    capturedConnection = connection;
    return SQLITE_OK;
}

/// Hands the test the connection of the next store opened, so that the test can cap how far the file grows.
class NextConnection {
public:
    NextConnection() { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&captureConnection)); }
    ~NextConnection() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&captureConnection)); }
};

// max_page_count belongs to a connection and is not kept in the file, so it has to be set on the
// store's own connection to have any effect on its writes.
void setMaxPageCount(sqlite3* connection, long long pages) {
    ASSERT_EQ(
        sqlite3_exec(connection, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str(), nullptr, nullptr, nullptr),
        SQLITE_OK);
}

TEST(StoreDurability, ADatabaseThatCannotGrowGives402LosesNothingAndWorksOnceItCan) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("full.db");
    std::shared_ptr<DataSource> store;
    {
        // The registration holds for the whole process. Ending it with this scope keeps the
        // connections that countIn opens later from replacing the captured one.
        NextConnection next;
        store = DataSource::create(path);
    }
    ASSERT_TRUE(capturedConnection);
    std::vector<Ack> acks;
    acks.push_back({std::stoi(store->Persist("log", logRow(0, 0))), 0, 0, 0});
    // Leaves room for 30 more pages; with pages of 4096 bytes that is 122880 bytes, or about six
    // average payloads.
    setMaxPageCount(capturedConnection, countIn(path, "pragma page_count") + 30);

    int code = 0;
    for (int seq = 1; seq < 1000 && code == 0; ++seq) {
        try {
            // If Persist throws, nothing is appended, so acks holds just the rows that were
            // accepted.
            acks.push_back({std::stoi(store->Persist("log", logRow(0, seq))), 0, seq, 0});
        } catch (const yv::Error::Ptr& error) {
            code = error->getErrorCode();
        }
    }
    EXPECT_EQ(code, 402);
    // The first row was stored before the cap, so more than one ack shows that writing worked
    // under the cap until it was reached.
    EXPECT_GT(acks.size(), 1u);
    expectWholeRows(path, acks);

    setMaxPageCount(capturedConnection, 1 << 30);
    // Uses the same store without reopening it, so the refused row must not have left a
    // transaction open. Seq 5000 lies beyond the loop's range and so has a payload of its own.
    acks.push_back({std::stoi(store->Persist("log", logRow(0, 5000))), 0, 5000, 0});
    expectWholeRows(path, acks);
}

TEST(StoreConcurrency, ThreadsSharingOneStoreEachGetTheirOwnRowIds) {
    yv::test::TempDirectory directory;
    auto store = DataSource::create(directory.file("shared.db"));
    constexpr int threadCount = 4;
    constexpr int rowsPerThread = 40;
    // Sized before the threads start, and each thread appends to its own element, so the test
    // needs no lock around ids.
    std::vector<std::vector<std::string>> ids(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 0; i < rowsPerThread; ++i) {
                    ids[t].push_back(store->Persist(
                        "log", yv::test::textRow({{"thread", std::to_string(t)}, {"i", std::to_string(i)}})));
                    store->Get("log", nullptr);
                }
            } catch (const yv::Error::Ptr& error) {
                // An exception that left the thread function would end the whole process, so it is
                // turned into a test failure here.
                ADD_FAILURE() << "thread " << t << ": " << error->getErrorDescription();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) {
        ASSERT_EQ(ids[t].size(), static_cast<size_t>(rowsPerThread));
        for (int i = 0; i < rowsPerThread; ++i) {
            // If two threads had been handed the same id, the row found under it could match just
            // one of them.
            const auto row = store->GetMixedRowById("log", ids[t][i]);
            ASSERT_TRUE(row);
            EXPECT_EQ(textIn(row, "thread") + "/" + textIn(row, "i"), std::to_string(t) + "/" + std::to_string(i));
        }
    }
}

TEST(StoreConcurrency, TwoStoresOverOneFileEachGetTheirOwnRowIds) {
    yv::test::TempDirectory directory;
    const std::string path = directory.file("two.db");
    DataSource::create(path)->Persist("log", yv::test::textRow({{"writer", "none"}}));
    constexpr int rowsPerWriter = 40;
    std::vector<std::vector<std::string>> ids(2);
    // Opened before the writers start: opening reads the file, which fails while the other one writes.
    std::vector<std::shared_ptr<DataSource>> stores = {DataSource::create(path), DataSource::create(path)};
    // Between operations a store holds no lock on the file, so the other one can write at once.
    for (int w : {0, 1, 0, 1}) {
        // The stores take turns, each one working right after the other, so a lock kept after an
        // operation would make the next store's call throw.
        EXPECT_NO_THROW(stores[w]->Get("log", nullptr));
        EXPECT_NO_THROW(stores[w]->GetMixedRowById("log", "1"));
        EXPECT_NO_THROW(stores[w]->Persist("log", yv::test::textRow({{"writer", "none"}})));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            while (static_cast<int>(ids[w].size()) < rowsPerWriter) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "writer " << w << " never got the file's lock";
                    return;
                }
                try {
                    // i is the number of rows stored so far and is read before the append, so a
                    // refused row is tried again with the same i and the sequence has no gaps.
                    ids[w].push_back(stores[w]->Persist(
                        "log",
                        yv::test::textRow({{"writer", std::to_string(w)}, {"i", std::to_string(ids[w].size())}})));
                } catch (const yv::Error::Ptr& error) {
                    // The other connection held the file's lock: with no busy wait the row is refused whole.
                    if (error->getErrorCode() != 401) {
                        ADD_FAILURE() << error->getErrorDescription();
                        return;
                    }
                }
            }
        });
    }
    for (auto& writer : writers) writer.join();
    auto store = DataSource::create(path);
    for (int w = 0; w < 2; ++w) {
        ASSERT_EQ(ids[w].size(), static_cast<size_t>(rowsPerWriter));
        for (int i = 0; i < rowsPerWriter; ++i) {
            const auto row = store->GetMixedRowById("log", ids[w][i]);
            ASSERT_TRUE(row);
            EXPECT_EQ(textIn(row, "writer") + "/" + textIn(row, "i"), std::to_string(w) + "/" + std::to_string(i));
        }
    }
    // The 5 are the first row and the four written in turn. With 40 rows per writer 85 are
    // expected, so a refused attempt that left a row behind would show.
    EXPECT_EQ(countIn(path, "select count(*) from rows"), 5 + 2 * rowsPerWriter);
    // The first 5 rows hold one value each and the 80 others two: 5 + 160 = 165.
    EXPECT_EQ(countIn(path, "select count(*) from row_values"), 5 + 4 * rowsPerWriter);
}

}  // namespace
