/*
 * Builds shell command lines for the tests and turns an exit status or captured output into a
 * value they can compare. exitStatusOf discards the output, and outputOf discards the status.
 * Helpers that need both make the shell print a success marker after the program and look for it
 * in the text.
 */
#include "PlayerCommands.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/Files.h"

namespace yv::test {

int exitStatusOf(const std::string& command) {
    // The redirection is appended as text, so in a command joined by && it applies to the last
    // program, which in encodeSixSeconds is ffmpeg.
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

std::string encodeSixSeconds(const std::string& directory) {
    // At 25 frames a second, -g 50 puts a key frame every two seconds, where -seg_duration 2 can
    // cut; -sc_threshold 0 keeps scene changes from adding others.
    const std::string command = "cd " + directory +
                                " && ffmpeg -hide_banner -f lavfi -i testsrc=size=320x180:rate=25:duration=6"
                                " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=5.9"
                                " -c:v libx264 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 -c:a aac"
                                " -f dash -seg_duration 2 -use_template 1 -use_timeline 0"
                                " -init_seg_name 'init-$RepresentationID$.mp4'"
                                " -media_seg_name 'seg-$RepresentationID$-$Number$.m4s'"
                                " -adaptation_sets 'id=0,streams=v id=1,streams=a' source.mpd";
    if (!succeeds(command)) return "";
    const auto manifest = readWholeFile(directory + "/source.mpd").value_or("");
    const auto codecs = manifest.find("codecs=\"avc1");
    if (codecs == std::string::npos) return "";
    // The 8 skips codecs=" with its quote, so codecs="avc1.64000d" gives avc1.64000d.
    return manifest.substr(codecs + 8, manifest.find('"', codecs + 8) - codecs - 8);
}

std::string frameChecksums(const std::string& input) {
    const auto checksums = outputOf("ffmpeg -hide_banner -loglevel error -i '" + input +
                                    "' -map 0:v -map 0:a -f framemd5 - 2>/dev/null && echo ok");
    const std::string ok = "ok\n";
    // The size is tested first because the unsigned subtraction would wrap on text shorter than
    // the marker.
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
    // timeout exits with 124 when it ends the player, so that case lacks exit=0 too.
    if (played.find("exit=0") == std::string::npos) return 0;
    const std::string frame = "chain   ******* (video:sink)";
    int frames = 0;
    for (auto at = played.find(frame); at != std::string::npos; at = played.find(frame, at + 1)) ++frames;
    return frames;
}

}  // namespace yv::test
