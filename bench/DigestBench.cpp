// Times the library's MD5, SHA-256 and SHA-512 over one file against md5sum, sha256sum and sha512sum,
// each as a figure whose goal is at most 1.5 times the tool's time.
//
//   digestBench [FILE]
//
// Without FILE it writes 64 MiB of pseudo-random bytes to a temporary file first. Each digest reads
// the file in 64 KiB pieces, as the tools do, and the best of several runs counts for either side. The
// tools are started directly, without a shell, with their output sent to /dev/null.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Figure.h"
#include "core/secure/MD5.h"
#include "core/secure/SHA256.h"
#include "core/secure/SHA512.h"

extern char** environ;

namespace {

using yv::core::secure::external::MD5;
using yv::core::secure::external::SHA256;
using yv::core::secure::external::SHA512;

constexpr std::size_t fileSize = 64u << 20;
constexpr std::size_t pieceSize = 64u << 10;
constexpr int runs = 5;

double bestSeconds(const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// Hands every piece of the file to `consume`.
void readInPieces(const std::string& path, const std::function<void(const unsigned char*, unsigned int)>& consume) {
    std::vector<unsigned char> piece(pieceSize);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got <= 0) break;
        consume(piece.data(), static_cast<unsigned int>(got));
    }
    ::close(fd);
}

template <class Digest>
void digestFile(const std::string& path) {
    Digest digest;
    digest.init();
    readInPieces(path, [&](const unsigned char* data, unsigned int length) { digest.update(data, length); });
    unsigned char raw[Digest::digestSize];
    digest.final(raw);
}

template <>
void digestFile<MD5>(const std::string& path) {
    MD5 digest;
    readInPieces(path, [&](const unsigned char* data, unsigned int length) { digest.update(data, length); });
    digest.finalize();
}

void runTool(const char* tool, const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string file = path;
    char* argv[] = {const_cast<char*>(tool), &file[0], nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", tool);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
}

std::string writeRandomFile() {
    std::string path = "/tmp/digestBench-XXXXXX";
    const int fd = ::mkstemp(&path[0]);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    std::mt19937_64 generator(42);
    std::vector<unsigned char> piece(pieceSize);
    for (std::size_t written = 0; written < fileSize; written += piece.size()) {
        for (auto& byte : piece) byte = static_cast<unsigned char>(generator());
        if (::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
            std::perror("write");
            std::exit(1);
        }
    }
    ::close(fd);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ownFile = argc < 2;
    const std::string path = ownFile ? writeRandomFile() : argv[1];

    const struct {
        const char* name;
        const char* tool;
        void (*digest)(const std::string&);
    } algorithms[] = {
        {"MD5", "md5sum", digestFile<MD5>},
        {"SHA-256", "sha256sum", digestFile<SHA256>},
        {"SHA-512", "sha512sum", digestFile<SHA512>},
    };

    bool met = true;
    for (const auto& algorithm : algorithms) {
        const double ours = bestSeconds([&] { algorithm.digest(path); });
        const double tool = bestSeconds([&] { runTool(algorithm.tool, path); });
        met &= yv::bench::printFigure(
            {std::string("digest.") + algorithm.name + ".64MiB.vs" + algorithm.tool, ours, tool, "s", 1.5});
    }

    if (ownFile) std::remove(path.c_str());
    return met ? 0 : 2;
}
