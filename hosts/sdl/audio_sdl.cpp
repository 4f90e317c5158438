// SPDX-License-Identifier: MIT
// The real-time audio device: an SDL2 playback device whose callback pulls the mix, or, for
// "No sound", a thread that pulls it at the same pace and drops it. Either way the output
// keeps a clock of what has been heard (the frames handed out less the device's latency, on
// the steady clock between callbacks), which the sound system counts its ticks on, and a
// thread sends each sync mark when its row is heard.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "hosts/playback/heard_clock.h"
#include "hosts/playback/held_marks.h"
#include "hosts/sdl/pulse_latency.h"
#include "hosts/sdl/tick_marks.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

using Clock = std::chrono::steady_clock;

// How often the mark thread looks at the clock.
constexpr auto markLook = std::chrono::milliseconds(1);
// A mark goes out with the first tick after its row is heard; the mark thread sends one that
// no tick has taken this long (in seconds) after it was heard, as without a timer.
constexpr double untickedMarkSeconds = 0.02;

struct SdlAudio {
    SDL_AudioDeviceID device = 0;
    audiohost::Fill fill = nullptr;
    audiohost::Format format;
    int blockFrames = 512;
    std::atomic<std::uint64_t> handedOut{0};   // frames given to the output since open
    std::uint64_t fillStart = 0;      // the first frame of the block being filled
    // What has been heard: reported from the pulling side, asked from the timer and the marks,
    // corrected by the audio system's figures.
    std::mutex clockMutex;
    HeardClock heard;
    bool clockOpen = false;
    // The marks of rows mixed but not yet heard, under the output's own lock (lock()).
    HeldMarks marks;
    std::thread markThread;
    std::mutex markMutex;             // guards markStop
    std::condition_variable markWake;
    bool markStop = false;
    // The timer's thread sends marks too (sendMarksWithTick): while it does, the output stays
    // open (recursive: a sync routine may end the program, which closes it on that thread).
    std::recursive_mutex tickMarksMutex;
    bool tickMarksOpen = false;
    // "No sound": the silent puller and the lock that stands in for the device lock (which a
    // sync routine may take again, as SDL's device lock allows).
    std::thread silentThread;
    std::atomic<bool> silentStop{false};
    std::recursive_mutex silentMutex;
};

SdlAudio audio;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

bool initAudio(std::string* error) {
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    if (error) *error = std::string("cannot start audio output: ") + SDL_GetError();
    return false;
}

// Pulls the next block of frames. What was handed out before it is heard now, less what the
// audio system still holds.
void pull(Uint8* stream, std::size_t bytes) {
    const auto frames = bytes / static_cast<std::size_t>(audiohost::frameBytes(audio.format));
    const std::uint64_t before = audio.handedOut.load();
    audio.fillStart = before;
    audio.fill(stream, bytes);
    audio.handedOut = before + frames;
    const std::lock_guard<std::mutex> guard(audio.clockMutex);
    heardClockReport(&audio.heard, nowNs(), before, before + frames);
}

void deviceCallback(void* /*user*/, Uint8* stream, int length) {
    pull(stream, static_cast<std::size_t>(length));
}

std::uint64_t framesHandedOut() {
    return audio.handedOut.load();
}

// The audio system says how long its queue and its sink hold what was handed out; true when
// the clock took it (the output has reported, so it plays).
bool latencyMeasured(std::int64_t microseconds) {
    const std::lock_guard<std::mutex> guard(audio.clockMutex);
    if (!audio.clockOpen || !audio.heard.reported) return false;
    heardClockMeasured(&audio.heard, nowNs(), audio.handedOut.load(),
                       static_cast<double>(microseconds) * audio.format.rate / 1e6);
    return true;
}

// It cannot say after all.
void latencyUnmeasured() {
    const std::lock_guard<std::mutex> guard(audio.clockMutex);
    heardClockUnmeasured(&audio.heard);
}

// "No sound": a block is pulled every block's time, and counts as heard as it is pulled. After
// a stall (the process stopped, the machine suspended) it goes on from now: the frames of the
// stall are never pulled, as a device that ran dry would not play them later.
void silentLoop() {
    const std::size_t bytes = static_cast<std::size_t>(audio.blockFrames * audiohost::frameBytes(audio.format));
    std::vector<std::uint8_t> discard(bytes);
    const auto period = std::chrono::nanoseconds(std::int64_t{audio.blockFrames} * 1000000000 / audio.format.rate);
    auto next = Clock::now();
    while (!audio.silentStop.load()) {
        {
            const std::lock_guard<std::recursive_mutex> guard(audio.silentMutex);
            pull(discard.data(), bytes);
        }
        next += period;
        const auto now = Clock::now();
        if (now - next > 2 * period) next = now;
        std::this_thread::sleep_until(next);
    }
}

// Sends the marks that no tick has taken since their rows were heard, until the output closes.
void markLoop() {
    std::unique_lock<std::mutex> lock(audio.markMutex);
    while (!audio.markStop) {
        lock.unlock();
        // Under the output's lock, as the fill routine holds the marks; a sync routine may
        // take it again.
        audiohost::lock();
        if (!audio.marks.waiting.empty()) {
            const std::int64_t heard = audiohost::heardFrames() - static_cast<std::int64_t>(untickedMarkSeconds * audio.format.rate);
            if (heard >= 0) deliverHeardMarks(&audio.marks, static_cast<std::uint64_t>(heard));
        }
        audiohost::unlock();
        lock.lock();
        audio.markWake.wait_for(lock, markLook, [] { return audio.markStop; });
    }
}

void stopMarkThread() {
    if (!audio.markThread.joinable()) return;
    {
        const std::lock_guard<std::mutex> guard(audio.markMutex);
        audio.markStop = true;
    }
    audio.markWake.notify_all();
    if (audio.markThread.get_id() == std::this_thread::get_id()) {
        audio.markThread.detach();   // exit() called from a sync routine
    } else {
        audio.markThread.join();
    }
}

// Stops whatever pulls the mix: the silent thread, or SDL's own audio thread with the device;
// and the thread that sends the marks.
void stopPulling() {
    {
        const std::lock_guard<std::recursive_mutex> open(audio.tickMarksMutex);
        audio.tickMarksOpen = false;
    }
    stopPulseLatency();
    stopMarkThread();
    if (audio.device != 0) {
        SDL_CloseAudioDevice(audio.device);
        audio.device = 0;
    }
    if (audio.silentThread.joinable()) {
        audio.silentStop = true;
        if (audio.silentThread.get_id() == std::this_thread::get_id()) {
            audio.silentThread.detach();
        } else {
            audio.silentThread.join();
        }
    }
    audio.marks.waiting.clear();
    const std::lock_guard<std::mutex> guard(audio.clockMutex);
    audio.clockOpen = false;
}

// Starts the clock and the mark thread for an output of format; false when no thread starts.
bool startClock(double latencyFrames, bool measured, std::string* error) {
    audio.handedOut = 0;
    audio.fillStart = 0;
    audio.marks.waiting.clear();
    {
        const std::lock_guard<std::mutex> guard(audio.clockMutex);
        heardClockStart(&audio.heard, audio.format.rate, latencyFrames, measured);
        audio.clockOpen = true;
    }
    audio.markStop = false;
    try {
        audio.markThread = std::thread(markLoop);
    } catch (const std::system_error& failure) {
        *error = std::string("cannot start the sync marks' thread: ") + failure.what();
        return false;
    }
    const std::lock_guard<std::recursive_mutex> open(audio.tickMarksMutex);
    audio.tickMarksOpen = true;
    return true;
}

}  // namespace

void sendMarksWithTick() {
    const std::lock_guard<std::recursive_mutex> open(audio.tickMarksMutex);
    if (!audio.tickMarksOpen) return;
    audiohost::lock();
    if (!audio.marks.waiting.empty()) {
        const std::int64_t heard = audiohost::heardFrames();
        if (heard >= 0) deliverHeardMarks(&audio.marks, static_cast<std::uint64_t>(heard));
    }
    audiohost::unlock();
}

std::vector<std::string> audiohost::deviceNames() {
    std::vector<std::string> names;
    if (!initAudio(nullptr)) return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name ? name : "Audio device " + std::to_string(i + 1));
    }
    // Some drivers name no devices but still play on their default one.
    if (names.empty() && count < 0 && SDL_GetCurrentAudioDriver()) {
        names.emplace_back(std::string("Default output (") + SDL_GetCurrentAudioDriver() + ")");
    }
    return names;
}

int audiohost::scriptedSetup() {
    return 0;   // a person answers the set-up screen
}

bool audiohost::open(int device, const Format& format, Fill fill, std::string* error) {
    if (audio.device != 0 || audio.silentThread.joinable()) {
        *error = "the audio device is already open";
        return false;
    }
    if (!formatSupported(format) || !fill) {
        *error = "unsupported audio format";
        return false;
    }
    // A library may end the process with exit(): the mix must stop being pulled before the
    // player it reads is destroyed, and a joinable std::thread destroyed at exit would abort.
    static const bool stopsAtExit = std::atexit(stopPulling) == 0;
    if (!stopsAtExit) {
        *error = "cannot register the audio device's shut-down";
        return false;
    }
    audio.fill = fill;
    audio.format = format;
    audio.blockFrames = blockFrames(format.rate);
    if (device == -1) {
        // What is pulled counts as heard.
        if (!startClock(0, false, error)) return false;
        audio.silentStop = false;
        try {
            audio.silentThread = std::thread(silentLoop);
        } catch (const std::system_error& failure) {
            stopPulling();
            *error = std::string("cannot start the silent output: ") + failure.what();
            return false;
        }
        return true;
    }
    if (!initAudio(error)) return false;
    const int count = SDL_GetNumAudioDevices(0);
    if (device < 0 || (count >= 0 && device >= count) || (count < 0 && device != 0)) {
        *error = "no audio device number " + std::to_string(device);
        return false;
    }
    // A negative count means the driver cannot list devices: its default device is number 0.
    const char* name = count > 0 ? SDL_GetAudioDeviceName(device, 0) : nullptr;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(blockFrames(format.rate));
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes, so fill sees the format
    // asked, in blocks of the size asked.
    audio.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (audio.device == 0) {
        stopPulling();
        *error = std::string("cannot open audio device \"") + (name ? name : "default") + "\": " + SDL_GetError();
        return false;
    }
    // PulseAudio, and PipeWire through its PulseAudio server, tell their latency. Until they
    // do, and for other drivers, one block is taken to be queued ahead of each callback's: SDL
    // keeps the device's buffer one block long.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool measured = driver && (SDL_strcmp(driver, "pulseaudio") == 0 || SDL_strcmp(driver, "pipewire") == 0) &&
                          startPulseLatency(latencyMeasured, latencyUnmeasured, framesHandedOut);
    if (!startClock(audio.blockFrames, measured, error)) {
        stopPulling();
        return false;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

void audiohost::close() {
    stopPulling();
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::int64_t audiohost::heardFrames() {
    const std::lock_guard<std::mutex> guard(audio.clockMutex);
    if (!audio.clockOpen) return -1;
    return static_cast<std::int64_t>(heardClockFrames(&audio.heard, nowNs()));
}

void audiohost::lock() {
    if (audio.device != 0) {
        SDL_LockAudioDevice(audio.device);
    } else {
        audio.silentMutex.lock();
    }
}

void audiohost::unlock() {
    if (audio.device != 0) {
        SDL_UnlockAudioDevice(audio.device);
    } else {
        audio.silentMutex.unlock();
    }
}

// The device's own callback is the song's clock here, so the marks are found as it meets them.
bool audiohost::marksAhead(MarkScan, MarkSend) {
    return false;
}

// Called from the fill routine, under the output's lock: the mark waits for its row to sound.
void audiohost::syncReached(std::size_t byteOffset, SyncRoutine routine, std::int32_t value,
                            std::int32_t position, std::int32_t row) {
    const auto frame = audio.fillStart + byteOffset / static_cast<std::size_t>(frameBytes(audio.format));
    holdMark(&audio.marks, {frame, routine, value, position, row});
}

}  // namespace tolvin
