// SPDX-License-Identifier: MIT
/// @file
/// The recorder's side of the virtual host (libtolvin-host-virtual): what tolvin-capture, the
/// tests and a program recording itself set and read. Time moves only when the main thread
/// waits; every event falls on an exact boundary: 100 ticks and 70 retraces a virtual second.
///
/// A program links the virtual host instead of the SDL2 one, calls recorderStart before its
/// first frame, and recorderFinish at the end if it returns from main instead of ending
/// through host::exitProcess.
#pragma once

#include <cstdint>
#include <string>
#include "gfxlib/global_names.h"

namespace tolvin {

/// What the recorder records and how it answers the program; recorderStart takes them.
struct RecorderOptions {
    int setup = 1;                 ///< what the set-up screen is answered: 1 accept, -1 cancel
    std::int64_t escAtTick = -1;   ///< TickCount at which Esc goes down and stays down; -1 never
    std::string framesDir;         ///< PNG files of shown frames go here when not empty
    std::string retracesDir;       ///< PNG files of every retrace (what the monitor shows) go here
    int every = 1;                 ///< one PNG for every this many shown frames or retraces
    std::string wavPath;           ///< the rendered music, when not empty
    std::string tracePath;         ///< one line per shown frame, when not empty
    std::int64_t maxTicks = -1;    ///< give up with exit code 3 when TickCount reaches it; -1 never
    std::string videoPath;         ///< a video of every retrace with the music, when not empty
    std::string ffmpegPath;        ///< the ffmpeg program that encodes it
    std::uint64_t videoExpectedNanoseconds = 0;   ///< length of the run for the progress line
    int videoSceneCount = 0;       ///< scenes of the demo for the progress line
    bool videoProgress = false;    ///< show the progress line on standard error
    bool mixInline = false;        ///< mix on the main thread, on the clock (to compare)
    bool profile = false;          ///< time the frames' drawing and renderScene, per scene
    int drawingThreads = 0;        ///< threads that draw the frames; 0: one per core, up to 8 (2 for a video)
};

/// Tries every output first (the folders of the pictures must exist and take files; the trace,
/// the WAV and the video must be files it can make), then sets the options and opens the
/// trace; false, with "PATH: cannot WHAT: WHY" and nothing done, when an output cannot be made.
[[nodiscard]] bool recorderStart(const RecorderOptions& options, std::string* error);

/// Back to virtual time 0 with no timer, no audio device and no outputs (for tests).
void recorderReset();

/// Virtual time since the start, in nanoseconds (rounded down).
std::uint64_t recorderNanoseconds();
/// Frames shown so far.
std::uint64_t recorderFramesShown();
/// Writes "scene N tick T" into the trace as a scene begins.
void recorderMarkScene(int scene);
/// Writes "moment NAME tick T" into the trace as the program announces a named moment; NAME is
/// one word.
void recorderMarkMoment(const char* name);

/// Closes the trace and the WAV file; true if everything was written.
bool recorderFinish();

/// Asks the run to stop at the virtual clock's next step: the outputs are finished with what was
/// recorded up to then (a whole WAV file, the video muxed from the frames encoded) and the
/// process exits with 128 + signalNumber. A second call ends the process at once, with 128 +
/// its signalNumber: every ffmpeg of the video is killed and the video's parts are removed, with
/// the video too while ffmpeg is still writing it. Async-signal-safe: meant for the handler of
/// SIGINT, SIGTERM and SIGHUP.
void recorderInterrupt(int signalNumber);

}  // namespace tolvin
