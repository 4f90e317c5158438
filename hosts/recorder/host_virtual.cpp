// SPDX-License-Identifier: MIT
// The recorder's host: a virtual clock that moves only when the main thread waits, frames kept
// as a trace and PNG files, key presses from a script.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gfxlib/program.h"
#include "gfxlib/console.h"
#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "gfxlib/scanout.h"
#include "gfxlib/ticks.h"
#include "gfxlib/video.h"
#include "hosts/recorder/audio_recorder.h"
#include "hosts/recorder/frame_files.h"
#include "hosts/recorder/frame_hash.h"
#include "hosts/recorder/frame_profile.h"
#include "hosts/recorder/guarded_writes.h"
#include "hosts/recorder/output_files.h"
#include "hosts/recorder/recorder.h"
#include "hosts/recorder/video_recording.h"
#include "hosts/recorder/wav_writer.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

// Time counts in units of 1/70 ns: the 70 Hz retrace falls on multiples of 10^9 units and a
// timer period of P ns on multiples of 70 P, so every boundary is exact.
constexpr std::uint64_t unitsPerNanosecond = 70;
constexpr std::uint64_t retraceUnits = 1000000000;
// Threads that encode the PNG frames.
constexpr int frameWorkers = 4;
// A program that waits this long with no timer running would wait for ever.
constexpr std::uint64_t stallUnits = 60ull * 70 * retraceUnits;

struct VirtualHost {
    RecorderOptions options;
    std::uint64_t now = 0;
    bool timerRunning = false;
    void (*timerRoutine)() = nullptr;
    std::uint64_t timerPeriodNs = 0;
    std::uint64_t nextTick = 0;
    std::uint64_t idleWithoutTimerSince = 0;
    bool keysOn = false;
    bool escDelivered = false;
    std::uint64_t frames = 0;
    std::uint64_t retracesPassed = 0;  // retraces already sent to the video and the retrace files
    std::FILE* trace = nullptr;
    bool outputsOk = true;
};

VirtualHost& vh() {
    static VirtualHost state;
    return state;
}

// Set from a signal handler, read on the main thread as the clock moves.
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void endInterrupted(int signalNumber) {
    consoleFlush();
    const char* name = signalNumber == SIGINT    ? "SIGINT"
                       : signalNumber == SIGTERM ? "SIGTERM"
                       : signalNumber == SIGHUP  ? "SIGHUP"
                                                 : "a signal";
    std::fprintf(stderr, "%s: interrupted by %s at tick %d; finishing the files with what was recorded\n", programName(),
                 name, TickCount.load(std::memory_order_relaxed));
    recorderFinish();
    std::fflush(stdout);
    std::exit(128 + signalNumber);
}

// A trace that failed part-way (a full disk) is cut after its last whole line, so that every
// line it keeps is one of the trace's, and removed when it has none; what became of it, for the
// message, or empty for a device.
// fd is the trace's own, open for writing only, so the lines are counted through another.
std::string keepWholeLines(int fd, const std::string& path) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat readerInfo {};
    if (reader < 0 || fstat(reader, &readerInfo) != 0 || readerInfo.st_ino != info.st_ino ||
        readerInfo.st_dev != info.st_dev) {
        if (reader >= 0) close(reader);
        return "; its last line may be cut off";
    }
    char block[65536];
    off_t at = 0, lineEnd = 0;
    long long lines = 0;
    bool readAll = false;
    for (;;) {
        const ssize_t got = pread(reader, block, sizeof block, at);
        if (got < 0 && errno == EINTR) continue;
        readAll = got == 0;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (block[i] != '\n') continue;
            ++lines;
            lineEnd = at + i + 1;
        }
        at += got;
    }
    close(reader);
    if (!readAll || ftruncate(fd, lineEnd) != 0) return "; its last line may be cut off";
    // No line at all is no trace.
    if (lines == 0 && unlink(path.c_str()) == 0) return "; the file is removed";
    return "; the file keeps the " + std::to_string(lines) + " whole lines that reached it";
}

// The trace could not be written: said once, naming the file, and not written to any more.
void traceFailed(int number) {
    VirtualHost& h = vh();
    const int fd = h.trace ? dup(fileno(h.trace)) : -1;
    if (h.trace) std::fclose(h.trace);
    h.trace = nullptr;
    std::string kept;
    if (fd >= 0) {
        kept = keepWholeLines(fd, h.options.tracePath);
        close(fd);
    }
    std::fprintf(stderr, "%s: %s: cannot write the trace: %s%s\n", programName(), h.options.tracePath.c_str(),
                 std::strerror(number), kept.c_str());
    h.outputsOk = false;
}

void checkTrace() {
    if (std::ferror(vh().trace)) traceFailed(errno);
}

[[noreturn]] void giveUp(const char* why) {
    consoleFlush();
    std::fprintf(stderr, "%s: %s\n", programName(), why);
    recorderFinish();
    std::exit(3);
}

// One retrace as the monitor shows it: to the video, and to the retrace files when they are due.
void recordRetrace(std::uint64_t number) {
    VirtualHost& h = vh();
    const ScanoutView view = visibleScreen();
    if (videoRecordingActive()) videoRecordingRetrace(view, dacTable);
    if (!h.options.retracesDir.empty() && view.pixels && number % static_cast<std::uint64_t>(h.options.every) == 0) {
        if (!frameFilesAdd(FrameSeries::retraces, number, view, dacTable)) {
            h.outputsOk = false;
            h.options.retracesDir.clear();   // one message, not one per retrace
        }
    }
}

// Time moves forward to t. Every retrace that time leaves behind is recorded as the screen
// stands then, after whatever the program did at that very instant: the beam scans the frame
// that follows the retrace.
void advanceTo(std::uint64_t t) {
    if (const int signalNumber = interruptSignal.load()) endInterrupted(signalNumber);
    VirtualHost& h = vh();
    if (videoRecordingActive() || !h.options.retracesDir.empty()) {
        while (h.retracesPassed * retraceUnits < t) recordRetrace(h.retracesPassed++);
    }
    h.now = t;
}

void deliverScriptedKeys() {
    VirtualHost& h = vh();
    if (h.options.escAtTick < 0 || h.escDelivered || !h.keysOn) return;
    if (TickCount.load(std::memory_order_relaxed) < h.options.escAtTick) return;
    // Esc goes down and stays down: no break code follows.
    keyboardInterrupt(scanEsc);
    h.escDelivered = true;
}

void fireTick() {
    VirtualHost& h = vh();
    advanceTo(h.nextTick);
    h.nextTick += h.timerPeriodNs * unitsPerNanosecond;
    recorderAudioAdvance(h.timerPeriodNs);
    h.timerRoutine();
    deliverScriptedKeys();
    if (h.options.maxTicks >= 0 && TickCount.load(std::memory_order_relaxed) >= h.options.maxTicks) {
        char message[96];
        std::snprintf(message, sizeof message, "the program did not end before tick %lld",
                      static_cast<long long>(h.options.maxTicks));
        giveUp(message);
    }
}

std::uint64_t nextRetrace() {
    return (vh().now / retraceUnits + 1) * retraceUnits;
}

void noteWaitWithoutTimer() {
    VirtualHost& h = vh();
    if (h.timerRunning) {
        h.idleWithoutTimerSince = h.now;
    } else if (h.now - h.idleWithoutTimerSince >= stallUnits) {
        giveUp("the program waits for a tick with no timer running");
    }
}

}  // namespace

bool host::displayOpen(int, int) {
    return true;
}

void host::displayClose() {}

void host::frameShown() {
    VirtualHost& h = vh();
    const std::uint64_t number = h.frames++;
    const ScanoutView view = visibleScreen();
    frameProfileFrameShown(TickCount.load(std::memory_order_relaxed));
    frameProfileWaitEnded();
    if (h.trace) {
        std::fprintf(h.trace, "%llu %d %d %016llx %016llx\n", static_cast<unsigned long long>(number),
                     TickCount.load(std::memory_order_relaxed), SyncValue.load(std::memory_order_relaxed),
                     static_cast<unsigned long long>(hashScanout(view)),
                     static_cast<unsigned long long>(hashBytes(dacTable, sizeof dacTable)));
        checkTrace();
    }
    if (!h.options.framesDir.empty() && view.pixels && number % static_cast<std::uint64_t>(h.options.every) == 0) {
        if (!frameFilesAdd(FrameSeries::shown, number, view, dacTable)) {
            h.outputsOk = false;
            h.options.framesDir.clear();   // one message, not one per frame
        }
    }
}

void host::waitRetrace() {
    frameProfileRetraceWait();
    VirtualHost& h = vh();
    const std::uint64_t target = nextRetrace();
    while (h.timerRunning && h.nextTick <= target) fireTick();
    advanceTo(target);
    noteWaitWithoutTimer();
}

void host::idle() {
    VirtualHost& h = vh();
    const std::uint64_t retrace = nextRetrace();
    if (h.timerRunning && h.nextTick <= retrace) {
        fireTick();
    } else {
        advanceTo(retrace);
    }
    noteWaitWithoutTimer();
    frameProfileWaitEnded();
}

void host::keySource(bool on) {
    vh().keysOn = on;
    if (on) deliverScriptedKeys();
}

bool host::startTimer(std::uint64_t periodNanoseconds, void (*routine)()) {
    VirtualHost& h = vh();
    if (h.timerRunning || !routine || periodNanoseconds == 0) return false;
    h.timerRoutine = routine;
    h.timerPeriodNs = periodNanoseconds;
    h.nextTick = h.now + periodNanoseconds * unitsPerNanosecond;
    h.timerRunning = true;
    return true;
}

bool host::timerRunning() {
    return vh().timerRunning;
}

// The recorder's signals end its run themselves (they finish its files first).
bool host::quitRequested() {
    return false;
}

void host::stopTimer() {
    VirtualHost& h = vh();
    h.timerRunning = false;
    h.timerRoutine = nullptr;
    h.idleWithoutTimerSince = h.now;
}

[[noreturn]] void host::exitProcess(int code) {
    const bool written = recorderFinish();
    std::fflush(stdout);
    if (!written && code == 0) code = 4;
    std::exit(code);
}

int audiohost::scriptedSetup() {
    return vh().options.setup;
}

bool recorderStart(const RecorderOptions& options, std::string* error) {
    VirtualHost& h = vh();
    if (options.every < 1) {
        *error = "--every needs a count of 1 or more";
        return false;
    }
    // Nothing is done before every output is known to be there to write.
    if (!recorderOutputsWritable(options, error)) return false;
    h.options = options;
    if (options.profile) frameProfileStart();
    if (!options.tracePath.empty()) {
        std::string why;
        const int fd = openOutputFile(options.tracePath, &why);
        h.trace = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (!h.trace) {
            if (fd >= 0) {
                why = std::strerror(errno);
                close(fd);
            }
            *error = options.tracePath + ": cannot create the trace: " + why;
            return false;
        }
    }
    std::string wavPath = options.wavPath;
    if (!options.videoPath.empty()) {
        VideoRecordingSetup video;
        video.path = options.videoPath;
        video.ffmpeg = options.ffmpegPath;
        // The music of this run goes beside the video until it is muxed in.
        video.wavIsTemporary = wavPath.empty();
        if (wavPath.empty()) wavPath = videoMusicPartPath(options.videoPath);
        video.wavPath = wavPath;
        video.expectedNanoseconds = options.videoExpectedNanoseconds;
        video.sceneCount = options.videoSceneCount;
        video.showProgress = options.videoProgress;
        if (!videoFormatFor(video.path)) {
            *error = options.videoPath + ": a video file must end in .mp4, .m4v, .mov, .mkv or .webm";
            return false;
        }
        if (video.ffmpeg.empty()) {
            *error = "no ffmpeg program was given for the video";
            return false;
        }
        videoRecordingStart(video);
    }
    recorderSetWavPath(wavPath);
    recorderSetMixAhead(!options.mixInline);
    if (!options.framesDir.empty()) frameFilesStart(FrameSeries::shown, options.framesDir, frameWorkers);
    if (!options.retracesDir.empty()) frameFilesStart(FrameSeries::retraces, options.retracesDir, frameWorkers);
    return true;
}

void recorderReset() {
    recorderFinish();
    videoRecordingReset();
    recorderAudioReset();
    frameProfileReset();
    vh() = VirtualHost{};
}

std::uint64_t recorderNanoseconds() {
    return vh().now / unitsPerNanosecond;
}

std::uint64_t recorderFramesShown() {
    return vh().frames;
}

void recorderMarkScene(int scene) {
    VirtualHost& h = vh();
    if (h.trace) {
        std::fprintf(h.trace, "scene %d tick %d\n", scene, TickCount.load(std::memory_order_relaxed));
        checkTrace();
    }
    videoRecordingScene(scene);
    frameProfileScene(scene);
}

void recorderMarkMoment(const char* name) {
    VirtualHost& h = vh();
    if (h.trace) {
        std::fprintf(h.trace, "moment %s tick %d\n", name, TickCount.load(std::memory_order_relaxed));
        checkTrace();
    }
}

void recorderInterrupt(int signalNumber) {
    int first = 0;
    if (interruptSignal.compare_exchange_strong(first, signalNumber)) return;
    // A second signal: the user wants out now, not the files finished; still, none is left
    // half written.
    videoRecordingAbandonNow();
    // The writers' threads may be inside a write: none begins now, and those under way end
    // before the files are sealed. A picture this very thread was writing is removed.
    stopGuardedWrites(500);
    frameFilesAbandonNow();
    wavSealNow();
    // Only write() here: the name is a plain array, its length counted by hand.
    const char* name = programName();
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    constexpr char message[] = ": stopped at once by a second signal\n";
    if (write(STDERR_FILENO, name, length) < 0 || write(STDERR_FILENO, message, sizeof message - 1) < 0) {}
    _exit(128 + signalNumber);
}

bool recorderFinish() {
    VirtualHost& h = vh();
    if (!frameFilesFinish(FrameSeries::shown)) h.outputsOk = false;
    if (!frameFilesFinish(FrameSeries::retraces)) h.outputsOk = false;
    if (frameProfileActive()) {
        std::fflush(stdout);
        frameProfilePrint(stderr);
        frameProfileReset();
    }
    if (h.trace) {
        if (std::ferror(h.trace) || std::fflush(h.trace) != 0) {
            traceFailed(errno);
        } else {
            const bool closed = std::fclose(h.trace) == 0;
            h.trace = nullptr;
            if (!closed) traceFailed(errno);
        }
    }
    std::string wavError;
    const bool wavWritten = recorderAudioFinish(&wavError);
    if (!wavWritten) {
        std::fprintf(stderr, "%s: %s\n", programName(), wavError.c_str());
        h.outputsOk = false;
    }
    if (videoRecordingActive() && !videoRecordingFinish(wavWritten)) h.outputsOk = false;
    return h.outputsOk;
}

}  // namespace tolvin
