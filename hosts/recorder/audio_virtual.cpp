// SPDX-License-Identifier: MIT
// The recorder's audio device: samples are due in step with the virtual clock and written to a
// WAV file or discarded.
//
// Mixing runs off the main thread. When a song starts, the sound system hands over a second
// copy of it that only finds the sync marks: a thread plays that copy ahead of the clock, up to
// markLead ticks, and each tick takes the marks found for it, so the main thread never mixes.
// The samples of the WAV file are mixed behind the clock by a second thread, tick by tick;
// whatever changes the mixer (the volume, a stop) first lets that thread catch up, so every
// tick is mixed exactly as it would have been on the main thread.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "hosts/recorder/audio_recorder.h"
#include "hosts/recorder/recorder.h"
#include "hosts/recorder/wav_writer.h"
#include "sound/audio_host.h"

namespace tolvin {

namespace {

constexpr std::size_t markLead = 256;   // ticks the marks may be found ahead of the clock
// The threads are woken in batches, not at every tick: a wake-up costs more than a tick's
// work. The mark finder fills its queue to markLead and sleeps until the clock has taken half;
// the sample mixer is woken once this many ticks wait for it (or when the clock must catch up).
constexpr std::size_t markRefillAt = markLead / 2;
constexpr std::size_t samplesBatch = 32;

// Sample frames due after nanoseconds of play, by whole elapsed time, so rates that do not
// divide the tick lose nothing. floor(ns * rate / 10^9) in 64-bit words, which every target
// has: whole seconds give rate frames each, and the rest of a second (below 10^9) times a
// rate (below 2^31) stays below 2^61.
std::uint64_t framesDue(std::uint64_t nanoseconds, int rate) {
    constexpr std::uint64_t second = 1000000000u;
    const auto perSecond = static_cast<std::uint64_t>(static_cast<unsigned>(rate));
    return nanoseconds / second * perSecond + nanoseconds % second * perSecond / second;
}

// The thread that plays the copy of the song ahead and keeps the marks of every tick.
struct MarkFinder {
    audiohost::MarkScan scan = nullptr;
    audiohost::MarkSend send = nullptr;
    bool waiting = false;              // taken on, starts with the next tick
    bool onClock = false;              // no thread could start: the copy plays on the clock
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<audiohost::SongMark>> found;   // from the clock's next tick on
    bool refilling = true;             // the finder fills found up to markLead
    bool stop = false;
    // What the thread needs to size each tick as the clock will: its first tick's start.
    std::uint64_t startNanoseconds = 0, periodNanoseconds = 0;
    int rate = 44100;
    std::size_t frameBytes = 4;
};

// The thread that mixes the WAV file's samples behind the clock.
struct SampleMixer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::size_t> pending;   // bytes of each tick not yet mixed
    bool stop = false;
    bool onClock = false;              // no thread could start: mixed on the clock
    std::vector<std::uint8_t> buffer;
};

struct VirtualAudio {
    bool open = false;
    audiohost::Format format;
    audiohost::Fill fill = nullptr;
    std::uint64_t nanoseconds = 0;   // virtual time the device has played
    std::uint64_t frames = 0;        // frames due so far
    std::string wavPath;
    WavWriter wav;
    bool wavOk = true;
    bool mixAhead = true;
    std::vector<std::uint8_t> buffer;
    MarkFinder marks;
    SampleMixer samples;
};

VirtualAudio& audio() {
    static VirtualAudio state;
    return state;
}

// Held while the fill routine runs, so lock() keeps it off; a caller that holds it while the
// clock moves must be able to take it again.
std::recursive_mutex& fillMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

thread_local int lockDepth = 0;   // how often this thread holds lock()

// Starts body on *thread; false when the system has no thread to give (its work then stays on
// the clock).
template <class Body>
bool startThread(std::thread* thread, Body body) {
    try {
        *thread = std::thread(body);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void findMarks(MarkFinder* m) {
    std::uint64_t tick = 0;   // counted from the first tick the finder serves
    for (;;) {
        std::size_t bytes = 0;
        {
            std::unique_lock<std::mutex> guard(m->mutex);
            m->changed.wait(guard, [&] { return m->stop || m->refilling; });
            if (m->stop) return;
            const std::uint64_t from = framesDue(m->startNanoseconds + tick * m->periodNanoseconds, m->rate);
            const std::uint64_t to = framesDue(m->startNanoseconds + (tick + 1) * m->periodNanoseconds, m->rate);
            bytes = static_cast<std::size_t>(to - from) * m->frameBytes;
        }
        std::vector<audiohost::SongMark> marks;
        if (bytes > 0) m->scan(bytes, &marks);
        std::lock_guard<std::mutex> guard(m->mutex);
        m->found.push_back(std::move(marks));
        if (m->found.size() >= markLead) m->refilling = false;
        ++tick;
        m->changed.notify_all();
    }
}

void stopMarkFinder() {
    MarkFinder& m = audio().marks;
    if (m.thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(m.mutex);
            m.stop = true;
        }
        m.changed.notify_all();
        m.thread.join();
    }
    m.stop = false;
    m.found.clear();
    m.refilling = true;
    m.waiting = false;
    m.onClock = false;
    m.scan = nullptr;
    m.send = nullptr;
}

// The marks of the tick that is due now, sent in the order the song met them.
void sendMarksOfTick(std::uint64_t periodNanoseconds) {
    VirtualAudio& a = audio();
    MarkFinder& m = a.marks;
    if (m.waiting) {
        m.waiting = false;
        m.startNanoseconds = a.nanoseconds;
        m.periodNanoseconds = periodNanoseconds;
        m.rate = a.format.rate;
        m.frameBytes = static_cast<std::size_t>(audiohost::frameBytes(a.format));
        m.onClock = !startThread(&m.thread, [&m] { findMarks(&m); });
    }
    std::vector<audiohost::SongMark> marks;
    if (m.onClock) {
        // Without a thread of its own the copy plays here, tick by tick: the same marks.
        const std::uint64_t from = framesDue(a.nanoseconds, m.rate);
        const std::uint64_t to = framesDue(a.nanoseconds + periodNanoseconds, m.rate);
        if (to > from) m.scan(static_cast<std::size_t>(to - from) * m.frameBytes, &marks);
        for (const audiohost::SongMark& mark : marks) m.send(mark);
        return;
    }
    if (!m.thread.joinable()) return;
    bool refill = false;
    {
        std::unique_lock<std::mutex> guard(m.mutex);
        m.changed.wait(guard, [&] { return !m.found.empty(); });
        marks = std::move(m.found.front());
        m.found.pop_front();
        if (!m.refilling && m.found.size() <= markRefillAt) refill = m.refilling = true;
    }
    if (refill) m.changed.notify_all();
    for (const audiohost::SongMark& mark : marks) m.send(mark);
}

// Mixes every tick that waits, then sleeps until a batch of them does.
void mixSamples(VirtualAudio* a) {
    SampleMixer& s = a->samples;
    for (;;) {
        std::size_t bytes = 0;
        {
            std::unique_lock<std::mutex> guard(s.mutex);
            s.changed.wait(guard, [&] { return s.stop || !s.pending.empty(); });
            if (s.pending.empty()) return;
            bytes = s.pending.front();
        }
        s.buffer.resize(bytes);
        {
            std::lock_guard<std::recursive_mutex> guard(fillMutex());
            if (a->fill) a->fill(s.buffer.data(), bytes);
        }
        wavWrite(&a->wav, s.buffer.data(), bytes);
        std::lock_guard<std::mutex> guard(s.mutex);
        s.pending.pop_front();
        s.changed.notify_all();
    }
}

// Returns once every tick handed to the sample mixer is mixed and written.
void catchUpSamples() {
    SampleMixer& s = audio().samples;
    if (!s.thread.joinable()) return;
    s.changed.notify_all();
    std::unique_lock<std::mutex> guard(s.mutex);
    s.changed.wait(guard, [&] { return s.pending.empty(); });
}

void stopSampleMixer() {
    SampleMixer& s = audio().samples;
    s.onClock = false;
    if (!s.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.stop = true;
    }
    s.changed.notify_all();
    s.thread.join();
    s.stop = false;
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
    if (!a.wavPath.empty() && !wavIsOpen(a.wav)) {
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
    stopMarkFinder();
    catchUpSamples();
    std::lock_guard<std::recursive_mutex> guard(fillMutex());
    audio().open = false;
    audio().fill = nullptr;
}

void audiohost::lock() {
    // What the caller changes holds from the next tick on: the ticks before it are mixed first.
    if (lockDepth == 0) catchUpSamples();
    fillMutex().lock();
    ++lockDepth;
}

void audiohost::unlock() {
    --lockDepth;
    fillMutex().unlock();
}

// The virtual clock's ticks are what the samples are due by: the timer needs no other clock.
std::int64_t audiohost::heardFrames() {
    return -1;
}

bool audiohost::marksAhead(MarkScan scan, MarkSend send) {
    stopMarkFinder();
    VirtualAudio& a = audio();
    if (!scan || !send || !a.mixAhead || !a.open) return false;
    a.marks.scan = scan;
    a.marks.send = send;
    a.marks.waiting = true;
    return true;
}

void recorderSetWavPath(const std::string& path) {
    audio().wavPath = path;
}

void recorderSetMixAhead(bool ahead) {
    audio().mixAhead = ahead;
}

void recorderAudioAdvance(std::uint64_t periodNanoseconds) {
    VirtualAudio& a = audio();
    if (!a.open) return;
    const bool marksFoundAhead = a.marks.waiting || a.marks.thread.joinable() || a.marks.onClock;
    if (marksFoundAhead) sendMarksOfTick(periodNanoseconds);
    a.nanoseconds += periodNanoseconds;
    const std::uint64_t due = framesDue(a.nanoseconds, a.format.rate);
    if (due <= a.frames) return;
    const std::size_t bytes =
        static_cast<std::size_t>(due - a.frames) * static_cast<std::size_t>(audiohost::frameBytes(a.format));
    a.frames = due;
    SampleMixer& s = a.samples;
    if (marksFoundAhead && wavIsOpen(a.wav) && !s.thread.joinable() && !s.onClock) {
        s.onClock = !startThread(&s.thread, [&a] { mixSamples(&a); });
    }
    if (!marksFoundAhead || s.onClock) {
        // The fill routine runs now, on the clock (sending the marks itself unless they are
        // found ahead).
        a.buffer.resize(bytes);
        {
            std::lock_guard<std::recursive_mutex> guard(fillMutex());
            a.fill(a.buffer.data(), bytes);
        }
        wavWrite(&a.wav, a.buffer.data(), bytes);
        return;
    }
    // Samples nobody keeps are not mixed at all.
    if (!wavIsOpen(a.wav)) return;
    bool batch = false;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.pending.push_back(bytes);
        batch = s.pending.size() >= samplesBatch;
    }
    if (batch) s.changed.notify_all();
}

std::uint64_t recorderAudioFrames() {
    return audio().frames;
}

bool recorderAudioFinish(std::string* error) {
    stopMarkFinder();
    stopSampleMixer();
    VirtualAudio& a = audio();
    if (wavIsOpen(a.wav)) a.wavOk = wavFinish(&a.wav);
    if (!a.wavOk && error) *error = a.wav.error;
    return a.wavOk;
}

void recorderAudioReset() {
    recorderAudioFinish();
    audiohost::close();
    VirtualAudio& a = audio();
    a.wavPath.clear();
    a.wavOk = true;
    a.mixAhead = true;
    a.frames = 0;
    a.nanoseconds = 0;
}

void audiohost::syncReached(std::size_t /*byteOffset*/, SyncRoutine routine, std::int32_t value,
                            std::int32_t position, std::int32_t row) {
    // Each tick's samples are mixed as the tick passes, so the mark is heard now.
    routine(value, position, row);
}

}  // namespace tolvin
