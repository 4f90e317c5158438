// The recorder's audio device: samples are pulled in step with the virtual clock and written
// to a WAV file or discarded.
#include <mutex>
#include <vector>

#include "hosts/recorder/recorder.h"
#include "sound/audio_host.h"
#include "hosts/recorder/audio_recorder.h"
#include "hosts/recorder/wav_writer.h"

namespace {

struct VirtualAudio {
    bool open = false;
    audiohost::Format format;
    audiohost::Fill fill = nullptr;
    std::uint64_t nanoseconds = 0;   // virtual time the device has played
    std::uint64_t frames = 0;        // frames pulled so far
    std::string wavPath;
    WavWriter wav;
    bool wavOk = true;
    std::vector<std::uint8_t> buffer;
};

VirtualAudio& audio() {
    static VirtualAudio state;
    return state;
}

// Held while the fill routine runs, so lock() keeps it off; the clock runs on the main thread,
// so a caller that holds it while it waits must be able to take it again.
std::recursive_mutex& fillMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::vector<std::string> audiohost::deviceNames() {
    return {"Recorder"};
}

bool audiohost::open(int device, const Format& format, Fill fill, std::string* error) {
    VirtualAudio& a = audio();
    if (a.open) {
        *error = "the audio device is already open";
        return false;
    }
    if (device != 0 && device != -1) {
        *error = "no audio device number " + std::to_string(device);
        return false;
    }
    if (!formatSupported(format)) {
        *error = "unsupported audio format: " + std::to_string(format.rate) + " Hz, " +
                 std::to_string(format.bits) + " bits, " + std::to_string(format.channels) +
                 " channels";
        return false;
    }
    if (!fill) {
        *error = "no fill routine for the audio device";
        return false;
    }
    if (!a.wavPath.empty() && !a.wav.file) {
        if (!wavOpen(&a.wav, a.wavPath.c_str(), format, error)) return false;
    }
    a.format = format;
    a.fill = fill;
    a.nanoseconds = 0;
    a.frames = 0;
    a.open = true;
    return true;
}

void audiohost::close() {
    std::lock_guard<std::recursive_mutex> guard(fillMutex());
    audio().open = false;
    audio().fill = nullptr;
}

void audiohost::lock() {
    fillMutex().lock();
}

void audiohost::unlock() {
    fillMutex().unlock();
}

void recorderSetWavPath(const std::string& path) {
    audio().wavPath = path;
}

void recorderAudioAdvance(std::uint64_t periodNanoseconds) {
    VirtualAudio& a = audio();
    if (!a.open) return;
    a.nanoseconds += periodNanoseconds;
    // Frames are due by whole elapsed time, so rates that do not divide the tick lose nothing.
    const auto due = static_cast<std::uint64_t>(static_cast<unsigned __int128>(a.nanoseconds) *
                                                static_cast<unsigned>(a.format.rate) / 1000000000u);
    if (due <= a.frames) return;
    const std::size_t bytes =
        static_cast<std::size_t>(due - a.frames) * static_cast<std::size_t>(audiohost::frameBytes(a.format));
    a.buffer.resize(bytes);
    {
        std::lock_guard<std::recursive_mutex> guard(fillMutex());
        a.fill(a.buffer.data(), bytes);
    }
    a.frames = due;
    wavWrite(&a.wav, a.buffer.data(), bytes);
}

std::uint64_t recorderAudioFrames() {
    return audio().frames;
}

bool recorderAudioFinish(std::string* error) {
    VirtualAudio& a = audio();
    if (a.wav.file) a.wavOk = wavFinish(&a.wav);
    if (!a.wavOk && error) *error = a.wav.error;
    return a.wavOk;
}

void recorderAudioReset() {
    recorderAudioFinish();
    audiohost::close();
    VirtualAudio& a = audio();
    a.wavPath.clear();
    a.wavOk = true;
    a.frames = 0;
    a.nanoseconds = 0;
}

void audiohost::syncReached(std::size_t /*byteOffset*/, SyncRoutine routine, std::int32_t value,
                            std::int32_t position, std::int32_t row) {
    // Each tick's samples are mixed as the tick passes, so the mark is heard now.
    routine(value, position, row);
}
