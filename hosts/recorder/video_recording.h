// SPDX-License-Identifier: MIT
// The recorder's video file: one frame at every virtual retrace (what a CRT shows, so palette
// changes appear without a new frame), encoded by ffmpeg, with the music muxed in at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfxlib/video.h"

namespace tolvin {

// The picture that goes to the encoder; ffmpeg enlarges it four times each way, nearest
// neighbour, and the file says its pixels are 5:6, so that players show the 4:3 of a CRT.
constexpr int videoSourceWidth = 320;
constexpr int videoSourceHeight = 200;
constexpr int videoWidth = 1280;
constexpr int videoHeight = 800;
constexpr int videoFramesPerSecond = 70;

// What goes into the file, chosen by the name's ending.
struct VideoFormat {
    const char* ending;           // ".mp4"
    const char* description;      // "H.264 and AAC"
    std::vector<std::string> videoCodec;   // ffmpeg options of the picture
    std::vector<std::string> audioCodec;   // ffmpeg options of the music
    bool lossless = false;        // the 320 x 200 RGB frames as they are, not enlarged
};

// The format for path (.mp4, .m4v, .mov, .mkv, .webm, or .lossless.mkv for an archive that
// holds every frame exactly), or null.
const VideoFormat* videoFormatFor(const std::string& path);

// The parts beside the video while it is recorded: the encoded picture, and the music when no
// WAV file of its own was asked for. Both are removed when the video is made or abandoned.
std::string videoPicturePartPath(const std::string& path);
std::string videoMusicPartPath(const std::string& path);

struct VideoRecordingSetup {
    std::string path;              // the video file
    std::string ffmpeg;            // the program, as found on PATH
    std::string wavPath;           // where the music of the same run is written
    bool wavIsTemporary = true;    // removed after muxing
    std::uint64_t expectedNanoseconds = 0;   // length of the run for the progress line; 0 unknown
    int sceneCount = 0;            // scenes of the demo for the progress line; 0 unknown
    bool showProgress = false;     // a progress line on standard error, updated in place
};

// The ffmpeg arguments that encode raw 320 x 200 RGB frames from standard input into partPath.
std::vector<std::string> videoEncodeArguments(const VideoFormat& format, const std::string& partPath);
// The ffmpeg arguments that put the encoded picture and the WAV into the final file.
std::vector<std::string> videoMuxArguments(const VideoFormat& format, const std::string& partPath,
                                           const std::string& wavPath, const std::string& path);

// "m:ss" of a virtual time, rounded down to the second.
std::string formatPlayTime(std::uint64_t nanoseconds);
// "recording: scene 6 of 14, 1:12 of 4:32"; the parts that are not known are left out.
std::string formatProgress(int scene, int sceneCount, std::uint64_t nanoseconds, std::uint64_t totalNanoseconds);

// view through dac as RGB24 rows of videoSourceWidth x videoSourceHeight; text mode is black and
// other mode sizes are resampled to fill the frame.
void scanoutToRgb24(const ScanoutView& view, const std::uint8_t dac[768], std::uint8_t* rgb);

// Takes the settings; ffmpeg starts with the first frame.
void videoRecordingStart(const VideoRecordingSetup& setup);
bool videoRecordingActive();
// One retrace of the display: view through dac is the next frame of the video.
void videoRecordingRetrace(const ScanoutView& view, const std::uint8_t dac[768]);
// Scene number for the progress line.
void videoRecordingScene(int scene);
// Ends the encoding and muxes the music (its WAV must be complete); prints the summary or what
// failed on standard error. True if the video file was made.
bool videoRecordingFinish(bool wavWritten);
// Ends the recording at once, for a signal that ends the recorder: every ffmpeg this recorder
// started is killed and waited for, and the parts are removed, with the video too while ffmpeg
// is still writing it, so that either a whole video or none is left. Async-signal-safe.
void videoRecordingAbandonNow();
// Stops any encoder and removes the partial files (for tests).
void videoRecordingReset();

}  // namespace tolvin
