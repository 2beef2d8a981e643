// Times whole downloads from a loopback origin, with the log mask at its default:
//
//   downloadBench curl      300 chunks of 250 kB, each answered after 20 ms, against curl -Z with five
//                           parallel transfers into files (best of three runs on either side)
//   downloadBench scale     the cost per chunk of 6,500 chunks of 10 kB against 650 (best of two runs
//                           each, answered at once), then the local server over both files: its
//                           throughput and its time to first byte, every chunk fetched in turn
//   downloadBench memory    1 GiB in 2 MiB chunks: the growth of the peak resident memory, and the
//                           file's size against the payload
//   downloadBench file      one side-loaded file of 400 MB: the growth of the peak resident memory
//                           against the file
//   downloadBench endless   one side-loaded file whose body never ends: the growth of the peak
//                           resident memory until the download fails, against the largest item that
//                           the store holds plus 64 MiB
//   downloadBench stalled   the local server with 200 clients that ask for one 4 MB chunk and never
//                           read: the resident memory that they add, and the time of a plain request
//                           meanwhile
//   downloadBench distinct  the local server with 200 clients that ask for 200 distinct chunks of
//                           12 MB and never read: the resident memory that they add, and the time of
//                           a plain request meanwhile
//   downloadBench heads     500 HEAD requests of a 12 MB chunk pipelined on one connection, against
//                           the same of a 1 kB chunk
//
// The files lie in a new folder under YV_BENCH_DIR, or else under /tmp. The main queue is pumped as
// an application would: every pending task, then a pause of 100 us.

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BenchOrigin.h"
#include "Figure.h"
#include "HttpProbe.h"
#include "core/Core.h"
#include "core/downloads/DownloadRepository.h"
#include "core/downloads/LocalContentServer.h"
#include "core/downloads/MediaDownloader.h"
#include "core/media/playlist/SideloadTrack.h"
#include "core/utils/Url.h"

extern char** environ;

namespace {

using yv::bench::BenchOrigin;
using yv::bench::Figure;
using yv::bench::printFigure;
using yv::bench::printInformation;
using yv::core::downloads::DownloadRepository;
using yv::core::downloads::LocalContentServer;
using yv::core::downloads::MediaDownloader;
using yv::core::media::playlist::SideloadTrack;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool pumpUntil(const std::function<bool()>& condition, std::chrono::seconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() >= end) return false;
        yv::Core::getInstance()->processMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

std::string temporaryDirectory() {
    const char* chosen = std::getenv("YV_BENCH_DIR");
    std::string path = std::string(chosen ? chosen : "/tmp") + "/downloadBench-XXXXXX";
    if (!::mkdtemp(&path[0])) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return path;
}

void removeTree(const std::string& path) {
    const std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

/// The targets of a presentation's items, in the order of the manifest.
std::vector<std::string> itemTargets(const std::string& folder, int count) {
    std::vector<std::string> targets{folder + "/v1/init.mp4"};
    for (int k = 0; k < count - 1; ++k) targets.push_back(folder + "/v1/seg-" + std::to_string(k * 2000) + ".m4s");
    return targets;
}

long long fileSize(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

/// The peak resident memory of this process, in bytes.
long long peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

/// The resident memory of this process now, in bytes.
long long resident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atoll(line.c_str() + 6) * 1024;
    }
    return 0;
}

struct Download {
    double seconds = 0;
    bool finished = false;
    long long peakBefore = 0;
    long long peakAfter = 0;
};

/// Downloads the presentation into the file; the time runs from choosing the track to the finished event.
/// With a side-loaded URL, that file is chosen instead of the presentation's track.
Download download(const BenchOrigin& origin, const std::string& folder, const std::string& path,
                  const std::string& sideloaded = "") {
    Download result;
    auto downloader = MediaDownloader::create(path);
    bool retrieved = false;
    bool ended = false;
    downloader->playlistRetrievedEvent += [&](MediaDownloader*) { retrieved = true; };
    downloader->playlistRetrievalFailedEvent += [&](MediaDownloader*, yv::Error::Ptr) { ended = true; };
    downloader->downloadFinishedEvent += [&](MediaDownloader*) {
        result.finished = true;
        ended = true;
    };
    downloader->downloadFailedEvent += [&](MediaDownloader*, yv::Error::Ptr error) {
        std::fprintf(stderr, "download failed: %s\n", error->getErrorDescription().c_str());
        ended = true;
    };
    downloader->downloadPlaylist(std::make_shared<yv::core::utils::Url>(origin.url(folder + "/manifest.mpd")));
    if (!pumpUntil([&] { return retrieved || ended; }, std::chrono::seconds(30)) || !retrieved) {
        std::fprintf(stderr, "the manifest did not come\n");
        return result;
    }
    result.peakBefore = peakResident();
    const auto start = Clock::now();
    if (sideloaded.empty()) {
        downloader->downloadTrack(downloader->getPlaylist()->getTracks().at(0));
    } else {
        auto file = std::make_shared<SideloadTrack>("file");
        file->setUrl(sideloaded);
        file->setType(yv::core::media::playlist::MediaTrackType::Subtitle);
        downloader->downloadTrack(file);
    }
    pumpUntil([&] { return ended; }, std::chrono::seconds(900));
    result.seconds = secondsSince(start);
    result.peakAfter = peakResident();
    downloader.reset();
    yv::Core::getInstance()->processMessages();
    return result;
}

/// The best time of a few fresh downloads of the presentation.
double bestDownload(const BenchOrigin& origin, const std::string& folder, const std::string& directory, int runs) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const std::string path = directory + "/best.db";
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        const auto result = download(origin, folder, path);
        if (!result.finished) std::exit(1);
        best = std::min(best, result.seconds);
    }
    return best;
}

/// The time of curl fetching every item into files, five at a time, started at once.
double curlDownload(const BenchOrigin& origin, const std::string& folder, int count, const std::string& directory) {
    const std::string files = directory + "/curl";
    removeTree(files);
    ::mkdir(files.c_str(), 0700);
    const std::string config = directory + "/curl.config";
    {
        std::ofstream out(config);
        int index = 0;
        for (const auto& target : itemTargets(folder, count)) {
            out << "url = \"" << origin.url(target) << "\"\noutput = \"" << files << "/" << index++ << "\"\n";
        }
    }
    std::string configCopy = config;
    char* argv[] = {const_cast<char*>("curl"),
                    const_cast<char*>("--no-progress-meter"),
                    const_cast<char*>("-f"),
                    const_cast<char*>("-Z"),
                    const_cast<char*>("--parallel-max"),
                    const_cast<char*>("5"),
                    const_cast<char*>("--parallel-immediate"),
                    const_cast<char*>("-K"),
                    &configCopy[0],
                    nullptr};
    const auto start = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, "curl", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "cannot start curl\n");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed\n");
        std::exit(1);
    }
    return seconds;
}

struct Served {
    double seconds = 0;
    long long bytes = 0;
    std::vector<double> firstByte;
    bool complete = true;
};

/// Every item of a finished download, fetched one after the other from the local server.
Served serveAll(const std::string& path, const std::string& folder, int count) {
    auto server = LocalContentServer::create(path);
    server->start();
    const std::string local = server->getLocalUrl();
    const int port = std::atoi(local.c_str() + local.rfind(':') + 1);
    Served served;
    const auto start = Clock::now();
    for (const auto& target : itemTargets(folder, count)) {
        const auto fetched = yv::bench::probe(port, target);
        served.complete &= fetched.complete;
        served.bytes += fetched.bytes;
        served.firstByte.push_back(fetched.firstByteSeconds);
    }
    served.seconds = secondsSince(start);
    server->stop();
    return served;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int compareWithCurl(const BenchOrigin& origin, const std::string& directory) {
    const int count = 300;
    const std::string folder = BenchOrigin::folder(250000, 20, count);
    double curl = 1e30;
    for (int run = 0; run < 3; ++run) curl = std::min(curl, curlDownload(origin, folder, count, directory));
    const double ours = bestDownload(origin, folder, directory, 3);
    return printFigure({"downloads.300x250kB.20ms.vsCurl", ours, curl, "s", 1.3}) ? 0 : 2;
}

int compareScale(const BenchOrigin& origin, const std::string& directory) {
    const long size = 10000;
    bool met = true;
    double best[2] = {1e30, 1e30};
    Served served[2];
    const int counts[2] = {650, 6500};
    const auto pathOf = [&directory](int count) { return directory + "/scale-" + std::to_string(count) + ".db"; };
    // Alternated, so that a change in the machine's load meets both sizes alike.
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < 2; ++i) {
            const std::string path = pathOf(counts[i]);
            std::remove(path.c_str());
            std::remove((path + "-journal").c_str());
            const auto result = download(origin, BenchOrigin::folder(size, 0, counts[i]), path);
            if (!result.finished) return 1;
            best[i] = std::min(best[i], result.seconds);
        }
    }
    for (int i = 0; i < 2; ++i) {
        served[i] = serveAll(pathOf(counts[i]), BenchOrigin::folder(size, 0, counts[i]), counts[i]);
        if (!served[i].complete) {
            std::fprintf(stderr, "the local server left items of %d unanswered\n", counts[i]);
            return 1;
        }
    }
    const double perChunk[2] = {best[0] / counts[0] * 1e3, best[1] / counts[1] * 1e3};
    met &= printFigure({"downloads.perChunk.6500vs650", perChunk[1], perChunk[0], "ms", 1.3});
    const double throughput[2] = {served[0].bytes / served[0].seconds / 1e6, served[1].bytes / served[1].seconds / 1e6};
    met &= printFigure({"localServer.throughput.6500vs650", throughput[1], throughput[0], "MB/s", 1 / 1.3, true});
    met &= printFigure({"localServer.firstByte.6500vs650", median(served[1].firstByte) * 1e3,
                        median(served[0].firstByte) * 1e3, "ms", 1.3});
    printInformation("localServer.requests.6500", served[1].firstByte.size() / served[1].seconds, "req/s");
    return met ? 0 : 2;
}

int measureMemory(const BenchOrigin& origin, const std::string& directory) {
    const long size = 2l << 20;
    const int count = 512;
    const std::string path = directory + "/memory.db";
    const auto result = download(origin, BenchOrigin::folder(size, 0, count), path);
    if (!result.finished) return 1;
    bool met = printFigure(
        {"downloads.1GiB.peakMemoryGrowth", (result.peakAfter - result.peakBefore) / 1e6, 64 * 1.048576, "MB", 1.0});
    met &= printFigure({"downloads.1GiB.fileVsPayload", fileSize(path) / 1e6, double(size) * count / 1e6, "MB", 1.05});
    printInformation("downloads.1GiB.seconds", result.seconds, "s");
    return met ? 0 : 2;
}

int measureFile(const BenchOrigin& origin, const std::string& directory) {
    const long size = 400000000;
    const std::string folder = BenchOrigin::folder(size, 0, 2);
    const auto result = download(origin, folder, directory + "/file.db", origin.url(folder + "/file.bin"));
    if (!result.finished) return 1;
    // The item is held twice while it is stored: as fetched, and as the row that the database engine
    // builds whole before it writes it. The goal guards against a third copy.
    const bool met = printFigure(
        {"downloads.400MBFile.peakMemoryGrowth", (result.peakAfter - result.peakBefore) / 1e6, size / 1e6, "MB", 2.1});
    printInformation("downloads.400MBFile.seconds", result.seconds, "s");
    return met ? 0 : 2;
}

int measureEndless(const BenchOrigin& origin, const std::string& directory) {
    const std::string folder = BenchOrigin::folder(1000, 0, 2);
    const std::string path = directory + "/endless.db";
    const auto result = download(origin, folder, path, origin.url(folder + "/endless"));
    if (result.finished) return 1;
    const double largestItem = static_cast<double>(DownloadRepository(path).getLargestItem());
    const bool met =
        printFigure({"downloads.endlessBody.peakMemoryGrowth", (result.peakAfter - result.peakBefore) / 1e6,
                     (largestItem + (64 << 20)) / 1e6, "MB", 1.0});
    printInformation("downloads.endlessBody.seconds", result.seconds, "s");
    return met ? 0 : 2;
}

/// A client that sends its request and never reads, with a small receive buffer.
int stalledClient(int port, const std::string& target) {
    return yv::bench::sendGet(port, target, 4096);
}

/// Whether every client has the start of its reply waiting, by the deadline.
bool allAnswered(const std::vector<int>& sockets, std::chrono::seconds deadline) {
    std::vector<pollfd> watched;
    for (int socket : sockets) watched.push_back(pollfd{socket, POLLIN, 0});
    const auto end = Clock::now() + deadline;
    size_t answered = 0;
    while (answered < watched.size() && Clock::now() < end) {
        ::poll(watched.data(), watched.size(), 100);
        answered = 0;
        for (auto& entry : watched) {
            if (entry.revents & POLLIN) entry.events = 0;
            if (entry.events == 0) ++answered;
        }
    }
    return answered == watched.size();
}

/// The local port of a started server.
int portOf(LocalContentServer& server) {
    const std::string local = server.getLocalUrl();
    return std::atoi(local.c_str() + local.rfind(':') + 1);
}

/// 200 clients that each ask for a stored item and never read it: what they add to the memory, and a
/// plain request beside them against the same request alone.
struct StalledReaders {
    long itemSize;
    /// Each client asks for an item of its own; otherwise all ask for the same one.
    bool distinct;
    const char* file;
    std::chrono::seconds answered;
    const char* memoryFigure;
    const char* besideFigure;
};

int measureStalledReaders(const BenchOrigin& origin, const std::string& directory, const StalledReaders& run) {
    const int clients = 200;
    const int items = run.distinct ? clients + 1 : 3;
    const std::string folder = BenchOrigin::folder(run.itemSize, 0, items);
    const std::string path = directory + "/" + run.file;
    if (!download(origin, folder, path).finished) return 1;
    auto server = LocalContentServer::create(path);
    server->start();
    const int port = portOf(*server);
    const auto targets = itemTargets(folder, items);
    const auto alone = yv::bench::probe(port, "/master.mpd");
    if (!alone.complete) {
        std::fprintf(stderr, "the local server does not serve the download\n");
        return 1;
    }
    // What the download freed goes back to the system, so that what the clients add shows.
    ::malloc_trim(0);
    const long long before = resident();
    std::vector<int> sockets;
    for (int i = 0; i < clients; ++i) {
        const int socket = stalledClient(port, targets.at(run.distinct ? static_cast<size_t>(i) + 1 : 1));
        if (socket < 0) {
            std::fprintf(stderr, "a client could not connect\n");
            return 1;
        }
        sockets.push_back(socket);
    }
    if (!allAnswered(sockets, run.answered)) {
        std::fprintf(stderr, "the stalled clients were not all answered\n");
        return 1;
    }
    long long most = resident();
    const auto plain = yv::bench::probe(port, "/master.mpd");
    for (int sample = 0; sample < 10; ++sample) {
        most = std::max(most, resident());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int socket : sockets) ::close(socket);
    server->stop();
    const bool met = printFigure({run.memoryFigure, (most - before) / 1e6, 64, "MB", 1.0});
    const bool prompt =
        printFigure({run.besideFigure, plain.complete ? plain.seconds * 1e3 : 1e9, alone.seconds * 1e3, "ms", 3.0});
    return met && prompt ? 0 : 2;
}

/// The seconds that count HEAD requests of the target take, sent at once on one connection and read
/// to the last reply's head; a negative value when not all replies came.
double pipelinedHeads(int port, const std::string& target, int count) {
    const int socket = yv::bench::connectLoopback(port);
    if (socket < 0) return -1;
    timeval timeout{120, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string requests;
    const std::string one = "HEAD " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    for (int i = 0; i < count; ++i) requests += one;
    const auto start = Clock::now();
    for (size_t sent = 0; sent < requests.size();) {
        const ssize_t result = ::send(socket, requests.data() + sent, requests.size() - sent, MSG_NOSIGNAL);
        if (result <= 0) break;
        sent += static_cast<size_t>(result);
    }
    int replies = 0;
    std::string tail;
    char buffer[65536];
    while (replies < count) {
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        tail.append(buffer, static_cast<size_t>(got));
        for (size_t at; (at = tail.find("\r\n\r\n")) != std::string::npos;) {
            ++replies;
            tail.erase(0, at + 4);
        }
    }
    const double seconds = secondsSince(start);
    ::close(socket);
    return replies == count ? seconds : -1;
}

int measurePipelinedHeads(const BenchOrigin& origin, const std::string& directory) {
    const int count = 500;
    double seconds[2] = {0, 0};
    const long sizes[2] = {1000, 12l << 20};
    for (int i = 0; i < 2; ++i) {
        const std::string folder = BenchOrigin::folder(sizes[i], 0, 3);
        const std::string path = directory + "/heads" + std::to_string(i) + ".db";
        if (!download(origin, folder, path).finished) return 1;
        auto server = LocalContentServer::create(path);
        server->start();
        seconds[i] = pipelinedHeads(portOf(*server), itemTargets(folder, 3).at(1), count);
        server->stop();
        if (seconds[i] < 0) {
            std::fprintf(stderr, "the HEAD requests were not all answered\n");
            return 1;
        }
    }
    const bool met =
        printFigure({"localServer.500PipelinedHeadsOf12MB.vs1kB", seconds[1] * 1e3, seconds[0] * 1e3, "ms", 2.0});
    return met ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "curl" && mode != "scale" && mode != "memory" && mode != "file" && mode != "endless" &&
        mode != "stalled" && mode != "distinct" && mode != "heads") {
        std::fprintf(stderr, "usage: downloadBench curl|scale|memory|file|endless|stalled|distinct|heads\n");
        return 64;
    }
    BenchOrigin origin;
    const std::string directory = temporaryDirectory();
    int status = 1;
    try {
        if (mode == "curl") status = compareWithCurl(origin, directory);
        if (mode == "scale") status = compareScale(origin, directory);
        if (mode == "memory") status = measureMemory(origin, directory);
        if (mode == "file") status = measureFile(origin, directory);
        if (mode == "endless") status = measureEndless(origin, directory);
        if (mode == "stalled")
            status = measureStalledReaders(origin, directory,
                                           {4l << 20, false, "stalled.db", std::chrono::seconds(30),
                                            "localServer.200StalledReadersOf4MB.memoryAdded",
                                            "localServer.requestBeside200StalledReaders.vsAlone"});
        if (mode == "distinct")
            status = measureStalledReaders(origin, directory,
                                           {12l << 20, true, "distinct.db", std::chrono::seconds(60),
                                            "localServer.200StalledReadersOfDistinct12MB.memoryAdded",
                                            "localServer.requestBeside200DistinctStalledReaders.vsAlone"});
        if (mode == "heads") status = measurePipelinedHeads(origin, directory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "downloadBench: %s\n", e.what());
    }
    removeTree(directory);
    return status;
}
