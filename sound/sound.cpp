// SPDX-License-Identifier: MIT
// The fourteen operations of the sound system over libxmp, the audio host and the host timer.
#include "sound/sound.h"

#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfxlib/file_handle.h"
#include "gfxlib/host.h"
#include "sound/audio_host.h"
#include "sound/player.h"
#include "sound/setup_screen.h"
#include "sound/sound_errors.h"
#include "sound/tick_pacing.h"
#include "sound/xm_extent.h"
#include "sound/xm_sync.h"

namespace tolvin {

// A loaded module; a host that finds the marks ahead also plays a second copy of it.
struct SoundModule {
    xmp_context context = nullptr;
    xmp_context markCopy = nullptr;   // loaded from bytes when first asked for
    std::vector<std::uint8_t> bytes;  // the file, for that copy
    std::vector<SyncMark> marks;      // sorted by pattern, row, channel
    std::string fileName;

    ~SoundModule() {
        for (xmp_context c : {context, markCopy}) {
            if (!c) continue;
            xmp_release_module(c);
            xmp_free_context(c);
        }
    }
};

namespace {

constexpr long maximumModuleBytes = 64L << 20;
constexpr int playHandleCount = 16;
constexpr std::int32_t maximumTimerRate = 1000000;   // 1 kHz, in thousandths of a hertz
// Without a set-up screen the first device plays; soundInit looks it up, since listing the
// devices starts the audio system.
constexpr int firstDeviceWhenOpened = -2;

bool outputOpen = false;
audiohost::Format outputFormat;   // what soundInit opened
Player player;
Player markPlayer;                  // the copy of the song whose marks a host finds ahead
std::vector<std::uint8_t> markScratch;   // where that copy's samples go
SoundModule* playingModule = nullptr;
std::int32_t playHandle = 0;        // the handle of what plays, 0 when nothing does
std::int32_t lastPlayHandle = 0;    // handles cycle through 1..16, so a stale one is caught
int musicVolume = 64;
std::vector<std::unique_ptr<SoundModule>> modules;

std::atomic<TimerRoutine> timerRoutine{nullptr};
bool timerRunning = false;
std::int32_t timerRate = 0;           // thousandths of a hertz
std::uint64_t framesFilled = 0;       // frames of the output stream mixed since it opened
std::uint64_t songStartFrame = 0;     // the stream's frame where the playing song begins

// How the timer finds its ticks due. Before a song plays, and on a host whose timer is itself
// the samples' clock, each call of the host's timer is one tick. While a song plays through an
// output that tells what has been heard, the host's timer wakes several times a tick and the
// ticks are counted on the song as it sounds. Set only while the host's timer is stopped.
struct TimerPace {
    bool onSound = false;
    std::uint64_t songStart = 0;
    int sampleRate = 44100;
    std::uint64_t delivered = 0;     // ticks called since the song began
};
TimerPace pace;
// How often the host's timer looks at the output's clock while the song paces the ticks.
constexpr std::uint64_t soundPacedWakeNanoseconds = 1000000;

// Holds the fill routine off for a scope, released on every path.
struct AudioLock {
    AudioLock() { audiohost::lock(); }
    ~AudioLock() { audiohost::unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

void fillAudio(void* out, std::size_t bytes) {
    playerRender(&player, out, bytes);
    framesFilled += bytes / static_cast<std::size_t>(audiohost::frameBytes(outputFormat));
}

// The host's thread plays the copy only while the host holds the routines, and the main
// thread starts and stops the copy only while it does not.
void scanMarks(std::size_t bytes, std::vector<audiohost::SongMark>* marks) {
    markScratch.resize(bytes);
    markPlayer.markSink = marks;
    playerRender(&markPlayer, markScratch.data(), bytes);
    markPlayer.markSink = nullptr;
}

void sendMark(const audiohost::SongMark& mark) {
    if (const SyncRoutine routine = player.sync.load()) routine(mark.value, mark.position, mark.row);
}

// Starts the copy of module at the state the song starts with, or false.
bool startMarkCopy(SoundModule* module, bool loop) {
    if (!module->markCopy) {
        xmp_context copy = xmp_create_context();
        if (!copy) return false;
        if (xmp_load_module_from_memory(copy, module->bytes.data(), static_cast<long>(module->bytes.size())) != 0) {
            xmp_free_context(copy);
            return false;
        }
        module->markCopy = copy;
    }
    // The volume changes no mark, so the copy keeps the one it starts with; nobody hears it,
    // so every channel is muted and its mixer has nothing to mix.
    if (!playerStart(&markPlayer, module->markCopy, &module->marks, outputFormat, loop, musicVolume, nullptr)) {
        return false;
    }
    playerMuteAll(&markPlayer);
    return true;
}

// Offers the host to find the marks of the song that has just started.
void offerMarksAhead(SoundModule* module, bool loop) {
    if (!audiohost::marksAhead(scanMarks, sendMark)) return;
    if (!startMarkCopy(module, loop)) {
        audiohost::marksAhead(nullptr, nullptr);
        return;
    }
    const AudioLock lock;
    player.marksSentElsewhere = true;
}

void timerTick() {
    const TimerRoutine routine = timerRoutine.load();
    if (!routine) return;
    if (!pace.onSound) {
        routine();
        return;
    }
    const std::int64_t heard = audiohost::heardFrames();
    if (heard < 0) return;
    const std::uint64_t due = ticksHeard(static_cast<std::uint64_t>(heard), pace.songStart, pace.sampleRate, timerRate);
    for (; pace.delivered < due; ++pace.delivered) routine();
}

// Whether the ticks follow the song: one plays, through an output that tells what is heard.
bool paceOnSound() { return playHandle != 0 && audiohost::heardFrames() >= 0; }

// Starts the host's timer at the pace that holds now: waking often while the song paces the
// ticks, else once a tick. False when the host has no timer to give.
bool startHostTimer() {
    const std::uint64_t period = 1000000000000ULL / static_cast<std::uint64_t>(timerRate);
    pace = TimerPace{};
    pace.onSound = paceOnSound();
    pace.songStart = songStartFrame;
    pace.sampleRate = outputFormat.rate;
    return host::startTimer(pace.onSound ? std::min(period, soundPacedWakeNanoseconds) : period, timerTick);
}

// A song starts or stops: the timer changes its pace, if it must, from the next tick on.
void repaceTimer() {
    if (!timerRunning || (!pace.onSound && !paceOnSound())) return;
    host::stopTimer();
    timerRunning = startHostTimer();
}

// The whole file, or false with the error set.
bool readModuleFile(const char* fileName, std::vector<std::uint8_t>* bytes) {
    const std::string quoted = std::string("\"") + fileName + "\"";
    const char* kind = nullptr;
    FileHandle file(openRegularFile(fileName, &kind));
    if (!file) {
        setSoundError(soundErrFileOpen, kind ? "Module file " + quoted + " is " + kind + ", not a regular file"
                                             : "Cannot open module file " + quoted + ": " + std::strerror(errno));
        return false;
    }
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        setSoundError(soundErrFileRead, "Cannot read module file " + quoted + ": " + std::strerror(errno));
        return false;
    }
    if (size > maximumModuleBytes) {
        setSoundError(soundErrFileTooLarge, "Module file " + quoted + " is too large (" +
                                                std::to_string(size) + " bytes, 64 MiB at most)");
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size));
    if (size > 0 && readRetrying(file.get(), bytes->data(), bytes->size()) != bytes->size()) {
        const bool failed = std::ferror(file.get()) != 0;
        setSoundError(soundErrFileRead, "Cannot read module file " + quoted +
                                            (failed ? std::string(": ") + std::strerror(errno) : ": it ended early"));
        return false;
    }
    return true;
}

const char* xmpLoadProblem(int code) {
    switch (code) {
        case -XMP_ERROR_FORMAT: return "it is not a module format the player knows";
        case -XMP_ERROR_LOAD: return "it is damaged or truncated";
        default: return "the player refused it";
    }
}

SoundModule* findModule(const SoundModule* module) {
    for (const auto& loaded : modules) {
        if (loaded.get() == module) return loaded.get();
    }
    return nullptr;
}

bool validPlayHandle(std::int32_t handle) {
    if (handle != 0 && handle == playHandle) return true;
    setSoundError(soundErrBadPlayHandle);
    return false;
}

void stopPlayback() {
    if (player.marksSentElsewhere) {
        audiohost::marksAhead(nullptr, nullptr);
        playerStop(&markPlayer);
    }
    {
        const AudioLock lock;
        playerStop(&player);
        player.sync.store(nullptr);
        player.marksSentElsewhere = false;
    }
    playingModule = nullptr;
    playHandle = 0;
    repaceTimer();
}

}  // namespace

void soundStartup() {
    *soundSettings() = defaultSoundSettings(0);
    soundSettings()->device = firstDeviceWhenOpened;
    musicVolume = 64;
    clearSoundError();
}

namespace {

int openOutput() {
    if (outputOpen) return 1;
    SoundSettings* settings = soundSettings();
    if (settings->device == firstDeviceWhenOpened) settings->device = audiohost::deviceNames().empty() ? -1 : 0;
    outputFormat = settings->format;
    player.format = outputFormat;
    framesFilled = 0;
    std::string error;
    if (!audiohost::open(settings->device, outputFormat, fillAudio, &error)) {
        setSoundError(soundErrDevice, "Cannot open the sound output" +
                                          (error.empty() ? std::string() : ": " + error));
        return 0;
    }
    outputOpen = true;
    return 1;
}

SoundModule* loadModule(const char* fileName) {
    std::vector<std::uint8_t> bytes;
    if (!readModuleFile(fileName, &bytes)) return nullptr;
    const std::string quoted = std::string("\"") + fileName + "\"";

    auto module = std::make_unique<SoundModule>();
    module->fileName = fileName;
    module->context = xmp_create_context();
    if (!module->context) {
        setSoundError(soundErrNoMemory);
        return nullptr;
    }
    errno = 0;
    const int loaded = xmp_load_module_from_memory(module->context, bytes.data(), static_cast<long>(bytes.size()));
    const int loadErrno = errno;
    if (loaded != 0) {
        xmp_free_context(module->context);
        module->context = nullptr;
        if (xmpRanOutOfMemory(loaded, loadErrno)) {
            setSoundError(soundErrNoMemory);
        } else {
            setSoundError(soundErrNotModule, "Cannot play module file " + quoted + ": " + xmpLoadProblem(loaded));
        }
        return nullptr;
    }
    std::string error;
    // The player plays a module cut short, its missing part silent or wrong: the file must be
    // as long as its own headers say.
    constexpr const char xmId[] = "Extended Module: ";
    const bool isXm = bytes.size() >= sizeof xmId - 1 && std::memcmp(bytes.data(), xmId, sizeof xmId - 1) == 0;
    if (isXm && !xmIsWhole(bytes.data(), bytes.size(), &error)) {
        setSoundError(soundErrNotModule, "Cannot play module file " + quoted + ": " +
                                             xmpLoadProblem(-XMP_ERROR_LOAD) + " (" + error + ")");
        return nullptr;
    }
    if (!scanXmSyncMarks(bytes.data(), bytes.size(), &module->marks, &error)) {
        setSoundError(soundErrBadPatterns, "Cannot read the sync marks of " + quoted + ": " + error);
        return nullptr;
    }
    sortSyncMarks(&module->marks);
    module->bytes = std::move(bytes);
    modules.push_back(std::move(module));
    return modules.back().get();
}

std::int32_t startPlaying(SoundModule* module, int loop) {
    SoundModule* found = findModule(module);
    if (!found) {
        setSoundError(soundErrBadModule);
        return 0;
    }
    if (!outputOpen) {
        setSoundError(soundErrNoOutput);
        return 0;
    }
    if (playHandle != 0) {
        setSoundError(soundErrAlreadyPlaying);
        return 0;
    }
    std::string error;
    bool started = false;
    {
        const AudioLock lock;
        started = playerStart(&player, found->context, &found->marks, outputFormat, loop != 0,
                              musicVolume, &error);
        songStartFrame = framesFilled;
    }
    if (!started) {
        setSoundError(soundErrPlayerStart, error);
        return 0;
    }
    offerMarksAhead(found, loop != 0);
    playingModule = found;
    lastPlayHandle = lastPlayHandle % playHandleCount + 1;
    playHandle = lastPlayHandle;
    repaceTimer();
    return playHandle;
}

}  // namespace

int soundInit() {
    return failingWithoutMemory(0, openOutput);
}

SoundModule* soundLoadModule(const char* fileName) {
    return failingWithoutMemory<SoundModule*>(nullptr, [&] { return loadModule(fileName ? fileName : ""); });
}

int soundSetTimer(std::int32_t rate, std::int32_t displaySync, TimerRoutine routine,
                  TimerHook, TimerHook) {
    if (displaySync != 0) {
        setSoundError(soundErrDisplaySync);
        return 0;
    }
    if (rate < 1 || rate > maximumTimerRate) {
        setSoundError(soundErrBadTimerRate, "Timer rate " + std::to_string(rate) +
                                                " mHz out of range (1 to 1000000 mHz)");
        return 0;
    }
    // Plexo's own tick timer (startTickTimer) holds the host's one timer too.
    if (timerRunning || host::timerRunning()) {
        setSoundError(soundErrTimerRunning);
        return 0;
    }
    timerRoutine.store(routine);
    timerRate = rate;
    if (!startHostTimer()) {
        timerRoutine.store(nullptr);
        setSoundError(soundErrTimerStart);
        return 0;
    }
    timerRunning = true;
    return 1;
}

std::int32_t soundPlayModule(SoundModule* module, int loop) {
    return failingWithoutMemory<std::int32_t>(0, [&] { return startPlaying(module, loop); });
}

int soundSetSyncHandler(std::int32_t handle, SyncRoutine routine) {
    if (!validPlayHandle(handle)) return 0;
    player.sync.store(routine);
    return 1;
}

int soundSetMusicVolume(std::int32_t handle, std::int32_t volume) {
    if (!validPlayHandle(handle)) return 0;
    // Fades may step past the ends; the volume stays within 0..64.
    musicVolume = std::clamp<std::int32_t>(volume, 0, 64);
    const AudioLock lock;
    playerSetVolume(&player, musicVolume);
    return 1;
}

int soundStopModule(std::int32_t handle) {
    if (!validPlayHandle(handle)) return 0;
    stopPlayback();
    return 1;
}

int soundFreeModule(SoundModule* module) {
    if (!findModule(module)) {
        setSoundError(soundErrBadModule);
        return 0;
    }
    if (module == playingModule) {
        setSoundError(soundErrModuleInUse);
        return 0;
    }
    std::erase_if(modules, [&](const auto& loaded) { return loaded.get() == module; });
    return 1;
}

int soundSetupScreen() {
    return failingWithoutMemory(0, askForSettings);
}

int soundRemoveTimer() {
    if (timerRunning) host::stopTimer();
    timerRunning = false;
    timerRoutine.store(nullptr);
    return 1;
}

int soundClose() {
    if (playHandle != 0) stopPlayback();
    if (outputOpen) audiohost::close();
    outputOpen = false;
    soundRemoveTimer();
    modules.clear();
    return 1;
}

}  // namespace tolvin
