#include "PlayerCommands.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace yv::test {

int exitStatusOf(const std::string& command) {
    const int status = std::system((command + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string outputOf(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, count);
        ::pclose(pipe);
    }
    return text;
}

std::string frameChecksums(const std::string& input) {
    const auto checksums = outputOf("ffmpeg -hide_banner -loglevel error -i '" + input +
                                    "' -map 0:v -map 0:a -f framemd5 - 2>/dev/null && echo ok");
    const std::string ok = "ok\n";
    if (checksums.size() < ok.size() || checksums.compare(checksums.size() - ok.size(), ok.size(), ok) != 0) {
        return "";
    }
    std::istringstream lines(checksums.substr(0, checksums.size() - ok.size()));
    std::string line;
    std::string frames;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') frames += line + "\n";
    }
    return frames;
}

int framesPlayedByGStreamer(const std::string& url) {
    const auto played =
        outputOf("timeout 120 gst-launch-1.0 -v playbin uri='" + url +
                 "' video-sink='fakesink name=video silent=false' audio-sink=fakesink 2>&1; echo exit=$?");
    if (played.find("exit=0") == std::string::npos) return 0;
    const std::string frame = "chain   ******* (video:sink)";
    int frames = 0;
    for (auto at = played.find(frame); at != std::string::npos; at = played.find(frame, at + 1)) ++frames;
    return frames;
}

}  // namespace yv::test
