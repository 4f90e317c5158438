// SPDX-License-Identifier: MIT
// The web page's sound output: libxmp's mix fed to Web Audio a little ahead of the
// loudspeakers, with each sync mark held until its row is heard. For "No sound", or while the
// browser holds the output stopped, the mix is pulled at the pace of the clock and dropped, so
// the song and its marks go on.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/playback/heard_clock.h"
#include "hosts/playback/held_marks.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/sample_convert.h"
#include "hosts/web/web_host.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

// How far the mix runs ahead of what the output has taken: enough to cover a long frame of
// the demo and the browser's timer slack, little enough for the music to follow the volume.
// It is topped up only once refillSeconds of it have been played, so that it goes to the
// output in a few blocks a second, each in one message.
constexpr double leadSeconds = 0.12;
constexpr double refillSeconds = 0.05;
constexpr std::size_t chunkFrames = 8192;
constexpr int startTimeoutMs = 10000;
// A pump this long after the last one (a hidden tab, a suspended machine) finds the song
// stopped where it was, with nothing playing it: the clock that pulls it goes on from there.
constexpr std::int64_t stallNs = 1000000000;

struct WebAudio {
    bool open = false;
    int device = -1;                 // 0 the browser's output, -1 "No sound"
    audiohost::Format format;
    audiohost::Fill fill = nullptr;
    int locks = 0;
    std::uint64_t mixed = 0;         // sample frames mixed since open
    std::uint64_t fillStart = 0;     // the first frame of the block being filled
    std::uint64_t dropped = 0;       // frames mixed and dropped while the output was stopped
    // The clock that paces the mix while nothing plays it: frame `clockFrame` at `clockNs`.
    bool onClock = false;
    std::int64_t clockNs = 0;
    std::uint64_t clockFrame = 0;
    std::int64_t lastPumpNs = 0;
    // What has been heard, from the output's reports, on the monotonic clock between them.
    HeardClock heard;
    HeldMarks marks;
    std::uint64_t marksSent = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<float> left;
    std::vector<float> right;
};

WebAudio audio;

const std::string browserOutput = "This browser's audio output";

// Mixes frames more; sends them to the output, or drops them.
void mix(std::uint64_t frames, bool play) {
    const auto frameBytes = static_cast<std::size_t>(audiohost::frameBytes(audio.format));
    while (frames > 0) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, chunkFrames));
        audio.bytes.resize(count * frameBytes);
        audio.fillStart = audio.mixed;
        audio.fill(audio.bytes.data(), audio.bytes.size());
        audio.mixed += count;
        frames -= count;
        if (play) {
            audio.left.resize(count);
            audio.right.resize(count);
            samplesToStereoFloat(audio.bytes.data(), count, audio.format, audio.left.data(), audio.right.data());
            tolvin_page_audio_push(audio.left.data(), audio.right.data(), static_cast<int>(count));
        } else {
            audio.dropped += count;
        }
    }
}

void sendHeard(std::int64_t now, double heardNow) {
    heardClockPlayed(&audio.heard, now, heardNow, audio.mixed);
    const std::uint64_t heard = heardClockFrames(&audio.heard, now);
    audio.marksSent += static_cast<std::uint64_t>(deliverHeardMarks(&audio.marks, heard));
}

// Nothing plays the mix: pull it in real time and drop it; what is mixed counts as heard.
void pumpOnClock(std::int64_t now) {
    if (!audio.onClock || now - audio.lastPumpNs > stallNs) {
        audio.onClock = true;
        audio.clockNs = now;
        audio.clockFrame = audio.mixed;
    }
    const auto due = audio.clockFrame + static_cast<std::uint64_t>(
                                            static_cast<double>(now - audio.clockNs) * audio.format.rate / 1e9);
    if (due > audio.mixed) mix(due - audio.mixed, false);
    sendHeard(now, static_cast<double>(audio.mixed));
}

// The output plays: keep the lead mixed ahead of what it has taken, and send the marks of
// what has reached the loudspeakers. Frames dropped on the clock count in the stream's frames,
// not in the output's.
void pumpToOutput(std::int64_t now, double taken) {
    audio.onClock = false;
    const auto lead = static_cast<std::uint64_t>(leadSeconds * audio.format.rate);
    const auto low = static_cast<std::uint64_t>((leadSeconds - refillSeconds) * audio.format.rate);
    const std::uint64_t played = audio.dropped + static_cast<std::uint64_t>(taken);
    if (audio.mixed < played + low) mix(played + lead - audio.mixed, true);
    sendHeard(now, static_cast<double>(audio.dropped) + std::max(0.0, tolvin_page_audio_heard()));
}

}  // namespace

void webAudioPump() {
    if (!audio.open || audio.locks > 0) return;
    const std::int64_t now = webNowNs();
    const double taken = audio.device >= 0 ? tolvin_page_audio_taken() : -1;
    if (taken < 0) {
        pumpOnClock(now);
    } else {
        pumpToOutput(now, taken);
    }
    audio.lastPumpNs = now;
}

// The song's clock for the timer: where the pump finds the listener now.
std::int64_t audiohost::heardFrames() {
    if (!audio.open) return -1;
    webAudioPump();
    return static_cast<std::int64_t>(heardClockFrames(&audio.heard, webNowNs()));
}

std::uint64_t webAudioFramesMixed() {
    return audio.mixed;
}

std::uint64_t webAudioMarksSent() {
    return audio.marksSent;
}

std::vector<std::string> audiohost::deviceNames() {
    if (!tolvin_page_audio_available()) return {};
    return {browserOutput};
}

bool audiohost::open(int device, const Format& format, Fill fill, std::string* error) {
    if (audio.open) {
        *error = "the audio device is already open";
        return false;
    }
    if (!formatSupported(format) || !fill) {
        *error = "unsupported audio format";
        return false;
    }
    if (device != -1 && (device != 0 || !tolvin_page_audio_available())) {
        *error = "no audio device number " + std::to_string(device);
        return false;
    }
    if (device == 0) {
        tolvin_page_audio_open(format.rate);
        char message[256] = "";
        int state = 0;
        for (int waited = 0; (state = tolvin_page_audio_ready(message, sizeof message)) == 0; waited += 10) {
            if (waited >= startTimeoutMs) {
                tolvin_page_audio_close();
                *error = browserOutput + " did not start within " + std::to_string(startTimeoutMs / 1000) + " s";
                return false;
            }
            tolvin_page_sleep(10);
        }
        if (state < 0) {
            tolvin_page_audio_close();
            *error = message;
            return false;
        }
    }
    audio = WebAudio{};
    heardClockStart(&audio.heard, format.rate, 0, false);
    audio.open = true;
    audio.device = device;
    audio.format = format;
    audio.fill = fill;
    return true;
}

void audiohost::close() {
    if (audio.open && audio.device >= 0) tolvin_page_audio_close();
    audio.open = false;
    audio.fill = nullptr;
    audio.marks.waiting.clear();
}

void audiohost::lock() {
    ++audio.locks;
}

void audiohost::unlock() {
    if (audio.locks > 0) --audio.locks;
}

// The marks go out as the music is heard, from the one song that is mixed (syncReached).
bool audiohost::marksAhead(MarkScan, MarkSend) {
    return false;
}

void audiohost::syncReached(std::size_t byteOffset, SyncRoutine routine, std::int32_t value,
                            std::int32_t position, std::int32_t row) {
    const auto frame = audio.fillStart + byteOffset / static_cast<std::size_t>(audiohost::frameBytes(audio.format));
    holdMark(&audio.marks, {frame, routine, value, position, row});
}

// The sound output asks for more (it runs on, even where the browser slows the demo's timers,
// as in a hidden tab).
extern "C" EMSCRIPTEN_KEEPALIVE void tolvin_audio_wanted() {
    webAudioPump();
}

}  // namespace tolvin
