#pragma once

/// Runs the outside programs that the playback tests use: the packager and the players, through the
/// shell. Every call waits for the program to end.

#include <string>

namespace yv::test {

/// The command's exit status, its output thrown away; -1 when it did not exit by itself.
int exitStatusOf(const std::string& command);

/// Whether the command exits with 0, its output thrown away.
inline bool succeeds(const std::string& command) {
    return exitStatusOf(command) == 0;
}

/// What the command writes to its standard output.
std::string outputOf(const std::string& command);

/// Packages six seconds of H.264 and AAC in two-second segments into the folder, as "source.mpd",
/// "init-ID.mp4" and "seg-ID-N.m4s" (the sound a little shorter, so that the encoder's delay does not
/// make a fourth segment); the manifest's codecs text of the video, or "" when this machine cannot
/// encode them.
std::string encodeSixSeconds(const std::string& directory);

/// The checksums of the frames that ffmpeg decodes from the input, without the header lines that
/// name the input; empty when ffmpeg fails.
std::string frameChecksums(const std::string& input);

/// The video frames that GStreamer's player hands its sink when it plays the URL to its end; 0 when
/// it fails or has not ended within two minutes.
int framesPlayedByGStreamer(const std::string& url);

}  // namespace yv::test
