// SPDX-License-Identifier: MIT
// tolvin-capture: runs the demo on the virtual clock and records what it shows and plays.
// The options belong to the recorder; the demo itself still reads none.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "driver/demo.h"
#include "driver/announcements.h"
#include "engine3d/render.h"
#include "gfxlib/drawing_threads.h"
#include "gfxlib/program.h"
#include "hosts/recorder/command_line.h"
#include "hosts/recorder/ffmpeg_pipe.h"
#include "hosts/recorder/frame_profile.h"
#include "hosts/recorder/output_files.h"
#include "hosts/recorder/recorder.h"
#include "hosts/recorder/video_recording.h"

using namespace tolvin;

namespace {

constexpr const char* usage =
    "usage: tolvin-capture [options]\n"
    "Runs the demo from the current directory on a virtual clock (100 ticks and 70 retraces\n"
    "per virtual second) and records it.\n"
    "  --setup accept|cancel  answer to the sound set-up screen (default accept)\n"
    "  --esc-at TICK          press Esc when TickCount reaches TICK, and hold it\n"
    "  --frames DIR           write shown frames as DIR/frame-NNNNNN.png\n"
    "  --retraces DIR         write every retrace, the picture a monitor shows at each\n"
    "                         1/70 s (palette changes between frames too), as\n"
    "                         DIR/retrace-NNNNNN.png\n"
    "  --every N              with --frames and --retraces, only every Nth picture\n"
    "                         (default 1)\n"
    "  --wav FILE             write the music as a WAV file\n"
    "  --video FILE           write a video of every retrace with the music, 1280x800\n"
    "                         shown at 4:3, 70 Hz (.mp4, .m4v or .mov: H.264 and AAC;\n"
    "                         .lossless.mkv: every retrace exactly, RGB, and FLAC; .mkv:\n"
    "                         H.264 and Opus; .webm: VP9 and Opus); needs the ffmpeg program\n"
    "  --trace FILE           one line per shown frame: frame, TickCount, SyncValue,\n"
    "                         XXH3-64 of the shown picture, XXH3-64 of the DAC;\n"
    "                         \"scene N tick T\" as each scene begins, and \"moment NAME\n"
    "                         tick T\" at each moment the music follows\n"
    "  --max-ticks N          give up with exit code 3 if the demo is still running at tick N\n"
    "  --data DIR             read data.dat and tolvin.xm from DIR (the installed ones are in\n"
    "                         " TOLVIN_INSTALLED_DATA "); the outputs still go where you are\n"
    "  --mix-inline           mix the music on the main thread, on the clock (the same\n"
    "                         output, more slowly: to compare)\n"
    "  --threads N            draw the frames on N threads, 1 to 16 (default: one per core,\n"
    "                         up to 8, or 2 with --video); the frames are the same byte for\n"
    "                         byte\n"
    "  --timings              at the end, per scene on standard error: median, 99th percentile\n"
    "                         and maximum time of the frames' drawing and of renderScene\n"
    "  --help                 show this text\n";

[[noreturn]] void badUsage(const std::string& why) {
    std::fprintf(stderr, "tolvin-capture: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

// The demo finds data.dat and tolvin.xm in the current folder, as it always does, so --data
// moves there; the output names, given from where the user stands, are made absolute first.
void enterDataFolder(const std::string& dataDir, RecorderOptions* options) {
    std::error_code failure;
    const std::string here = std::filesystem::current_path(failure).string();
    if (failure) badUsage("--data: cannot tell the current folder: " + failure.message());
    for (std::string* path : {&options->framesDir, &options->retracesDir, &options->wavPath, &options->tracePath, &options->videoPath}) {
        if (!path->empty() && (*path)[0] != '/') *path = here + "/" + *path;
    }
    if (chdir(dataDir.c_str()) != 0) {
        badUsage("--data: cannot enter the folder \"" + dataDir + "\": " + std::strerror(errno));
    }
}

// Every output is tried before the run (recorderOutputsWritable); what cannot be had ends it.
void checkOutputs(const RecorderOptions& options) {
    std::string error;
    if (!recorderOutputsWritable(options, &error)) {
        std::fprintf(stderr, "tolvin-capture: %s\n", error.c_str());
        std::exit(4);
    }
}

// The command line, then what it names outside: the outputs are tried, and the data folder is
// entered.
RecorderOptions parseOptions(int argc, char** argv) {
    RecorderCommandLine line = parseRecorderCommandLine(argc, argv);
    if (line.action == RecorderCommandLine::Action::help) {
        std::fputs(usage, stdout);
        std::exit(0);
    }
    if (line.action == RecorderCommandLine::Action::badUsage) badUsage(line.error);
    RecorderOptions options = line.options;
    if (!options.videoPath.empty() && !videoFormatFor(options.videoPath)) {
        badUsage("--video: \"" + options.videoPath + "\" must end in .mp4, .m4v, .mov, .mkv or .webm");
    }
    checkOutputs(options);
    if (!line.dataDir.empty()) enterDataFolder(line.dataDir, &options);
    return options;
}

// The timeline's fourteen scenes, for the progress line.
constexpr int demoSceneCount = 14;

int measureReport = -1;

void reportRunLength() {
    const std::uint64_t nanoseconds = recorderNanoseconds();
    if (write(measureReport, &nanoseconds, sizeof nanoseconds) != sizeof nanoseconds) _exit(1);
}

// The recorder is deterministic, so a run with no outputs (about two seconds for the whole
// demo) tells how long the recorded run will be. 0 when that run does not end normally.
std::uint64_t measureRunLength(const RecorderOptions& options) {
    std::fflush(stdout);
    std::fflush(stderr);
    int ends[2];
    if (pipe(ends) != 0) return 0;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return 0;
    }
    if (child == 0) {
        close(ends[0]);
        const int nowhere = open("/dev/null", O_RDWR);
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        RecorderOptions quiet;
        quiet.setup = options.setup;
        quiet.escAtTick = options.escAtTick;
        // A song that never ends the demo must not hold the recording back: past half an hour
        // the length is simply unknown.
        quiet.maxTicks = options.maxTicks >= 0 ? options.maxTicks : 180000;
        std::string ignored;
        if (!recorderStart(quiet, &ignored)) _exit(1);
        measureReport = ends[1];
        std::atexit(reportRunLength);
        runDemo();
    }
    close(ends[1]);
    std::uint64_t nanoseconds = 0;
    std::size_t got = 0;
    while (got < sizeof nanoseconds) {
        const ssize_t n = read(ends[0], reinterpret_cast<char*>(&nanoseconds) + got, sizeof nanoseconds - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    const bool normal = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == sizeof nanoseconds;
    return normal ? nanoseconds : 0;
}

void interrupted(int signalNumber) {
    const int savedErrno = errno;
    recorderInterrupt(signalNumber);
    errno = savedErrno;
}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) end the run with its files finished; a
// second one ends it at once, with the ffmpeg it runs and the video's parts. Reads interrupted
// by them start again.
void finishFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = interrupted;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

// The cores this process may run on (a CPU set given by taskset or a container counts), at
// least 1.
int coresToRunOn() {
#ifndef __EMSCRIPTEN__   // WebAssembly has no CPU sets (nor threads, in this build)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int main(int argc, char** argv) {
    setProgramIdentity("tolvin-capture", "Tolvin", 0, 0);
    RecorderOptions options = parseOptions(argc, argv);
    finishFilesOnSignals();
    // Nothing waits for the clock here, so the frames are drawn on a thread per core (up to
    // 8) unless --threads says otherwise: the same frames, byte for byte, as on one. A video's
    // encoder takes every core and most of the run's time, and more than two drawing threads
    // only take processor time from it (8 cost 10 % more of it than 1 or 2, in no less time).
    // The threads start with the first frame drawn, so the run that measures the video's
    // length, a child of this process, draws on threads of its own.
    const int defaultThreads = options.videoPath.empty() ? 8 : 2;
    setDrawingThreads(options.drawingThreads > 0 ? options.drawingThreads
                                                 : std::min(defaultThreads, coresToRunOn()));
    if (!options.videoPath.empty()) {
        options.ffmpegPath = findProgram("ffmpeg", std::getenv("PATH"));
        if (options.ffmpegPath.empty()) {
            std::fputs("tolvin-capture: ffmpeg is needed for --video; "
                       "install it with: sudo apt-get install ffmpeg\n",
                       stderr);
            return 4;
        }
        options.videoSceneCount = demoSceneCount;
        options.videoProgress = isatty(STDERR_FILENO) != 0;
        if (options.videoProgress) {
            std::fputs("recording: measuring the run...", stderr);
            std::fflush(stderr);
            options.videoExpectedNanoseconds = measureRunLength(options);
            std::fputs("\r                               \r", stderr);
        }
    }
    std::string error;
    if (!recorderStart(options, &error)) {
        std::fprintf(stderr, "tolvin-capture: %s\n", error.c_str());
        return 4;
    }
    sceneObserver = recorderMarkScene;
    momentObserver = recorderMarkMoment;
    // --timings: the engine reports every renderScene to the recorder's profile.
    if (options.profile) renderSceneTimer = frameProfileRenderTimed;
    runDemo();
}
