// SPDX-License-Identifier: MIT
// The real-time audio device: an SDL2 playback device whose callback pulls the mix, or, for
// "No sound", a thread that pulls it at the same pace and drops it.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sound/audio_host.h"

namespace {

constexpr int bufferFrames = 1024;

struct SdlAudio {
    SDL_AudioDeviceID device = 0;
    audiohost::Fill fill = nullptr;
    // "No sound": the silent puller and the lock that stands in for the device lock.
    std::thread silentThread;
    std::atomic<bool> silentStop{false};
    std::mutex silentMutex;
};

SdlAudio audio;

bool initAudio(std::string* error) {
    if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
    if (error) *error = std::string("cannot start audio output: ") + SDL_GetError();
    return false;
}

void deviceCallback(void* /*user*/, Uint8* stream, int length) {
    audio.fill(stream, static_cast<std::size_t>(length));
}

// Stops whatever pulls the mix: the silent thread, or SDL's own audio thread with the device.
void stopPulling() {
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
}

void silentLoop(audiohost::Format format) {
    const std::size_t bytes = static_cast<std::size_t>(bufferFrames * audiohost::frameBytes(format));
    std::vector<std::uint8_t> discard(bytes);
    const auto period = std::chrono::nanoseconds(std::int64_t{bufferFrames} * 1000000000 / format.rate);
    auto next = std::chrono::steady_clock::now();
    while (!audio.silentStop.load()) {
        {
            std::lock_guard<std::mutex> guard(audio.silentMutex);
            audio.fill(discard.data(), bytes);
        }
        next += period;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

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
    if (device == -1) {
        audio.silentStop = false;
        try {
            audio.silentThread = std::thread(silentLoop, format);
        } catch (const std::system_error& failure) {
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
    want.samples = bufferFrames;
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes, so fill sees the format asked.
    audio.device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (audio.device == 0) {
        *error = std::string("cannot open audio device \"") + (name ? name : "default") + "\": " + SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

void audiohost::close() {
    stopPulling();
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

// The device's own callback is the song's clock here, so the marks go out as it meets them.
bool audiohost::marksAhead(MarkScan, MarkSend) {
    return false;
}

void audiohost::syncReached(std::size_t /*byteOffset*/, SyncRoutine routine, std::int32_t value,
                            std::int32_t position, std::int32_t row) {
    // The device plays a block as soon as it is mixed (one buffer, 23 ms at 44100 Hz).
    routine(value, position, row);
}
