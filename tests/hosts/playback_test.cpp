// SPDX-License-Identifier: MIT
// The clock of what is heard and the sync marks held until then, against a simulated sound
// card that starts late, stalls and drifts: the ticks counted on that clock and the marks sent
// by it must keep with the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "hosts/playback/heard_clock.h"
#include "hosts/playback/held_marks.h"
#include "sound/audio_host.h"
#include "sound/tick_pacing.h"

using namespace tolvin;

namespace {

constexpr std::int32_t hundredHertz = 100000;   // the demo's tick, in thousandths of a hertz

struct Sent {
    std::int32_t value, position, row;
};
std::vector<Sent> sent;

std::int32_t recordMark(std::int32_t value, std::int32_t position, std::int32_t row) {
    sent.push_back({value, position, row});
    return value;
}

TEST(HeldMarks, AMarkGoesOutOnceItsFrameHasBeenHeardInTheOrderMixed) {
    sent.clear();
    HeldMarks marks;
    holdMark(&marks, {1000, recordMark, 1, 0, 2});
    holdMark(&marks, {1000, recordMark, 2, 0, 2});
    holdMark(&marks, {5000, recordMark, 3, 1, 0});
    EXPECT_EQ(deliverHeardMarks(&marks, 0), 0);
    EXPECT_EQ(deliverHeardMarks(&marks, 1000), 0) << "frame 1000 is not heard before 1001 frames are";
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(deliverHeardMarks(&marks, 1001), 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value, 1);
    EXPECT_EQ(sent[1].value, 2);
    EXPECT_EQ(deliverHeardMarks(&marks, 4000), 0);
    EXPECT_EQ(deliverHeardMarks(&marks, 1u << 30), 1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].value, 3);
    EXPECT_EQ(sent[2].position, 1);
    EXPECT_EQ(sent[2].row, 0);
    EXPECT_EQ(deliverHeardMarks(&marks, 1u << 30), 0) << "each mark goes out once";
}

// A sound card and the host's callbacks, simulated on a quarter-millisecond grid: the card
// starts playing at `lateStart`, keeps `latency` seconds of the stream queued ahead of the
// loudspeaker and asks for a block whenever its queue falls to that (the callback coming up to
// `jitter` late); its crystal runs `ppm` fast of the steady clock. The process may be stopped
// from `stallAt` for `stallFor` seconds: no callbacks, no timer; the card plays what it holds,
// runs dry, and after the stall starts again once its queue is full. The host starts from the
// latency it believes; with `measured`, the audio system tells what it holds every 50 ms (not
// in step with the card's start, when it fills its queue).
struct Scenario {
    const char* name;
    int rate;
    double ppm;
    double lateStart, stallAt, stallFor;
    double latency, jitter;
    double believed = -1;   // the latency the host starts with; -1: the true one
    bool measured = false;
    double latencyAfterStall = -1;   // what the audio system holds once it plays again; -1: as before
};

struct Outcome {
    double worstError = 0;     // seconds between the clock's answer and the card, once settled
    double worstLead = 0;      // seconds the answer was ahead of the card, at any time
    double earliestMark = 0;   // seconds a mark went out before (negative) or after its row sounded
    double latestMark = 0;
    std::uint64_t ticksAtEnd = 0, trueTicksAtEnd = 0;
    std::uint64_t ticksBeforeStart = 0;
    bool wentBack = false;
    int marksSent = 0, marksHeld = 0;
};

double simulatedNow = 0;
std::vector<double> markSentAt;   // seconds, by mark number; -1 until sent
std::int32_t noteMarkSent(std::int32_t value, std::int32_t, std::int32_t) {
    markSentAt.at(static_cast<std::size_t>(value)) = simulatedNow;
    return value;
}

Outcome simulate(const Scenario& s, double seconds) {
    constexpr std::int64_t stepNs = 250000;
    constexpr double settle = 0.25;   // after a start, a jump passes in less
    const double rate = s.rate;
    const auto block = static_cast<std::uint64_t>(audiohost::blockFrames(s.rate));
    double queued = s.latency * rate;
    const std::uint64_t songStart = 3 * block;       // silence went out before the song
    const double markEvery = 0.37 * rate;            // a mark every 0.37 s of the song

    HeardClock clock;
    heardClockStart(&clock, s.rate, (s.believed < 0 ? s.latency : s.believed) * rate, s.measured);
    HeldMarks marks;
    Outcome out;
    std::vector<double> rowHeardAt;   // when the card played each mark's frame
    markSentAt.clear();
    double card = 0;                  // frames the card has played
    bool dry = true;                  // waiting for its queue to fill
    std::uint64_t handedOut = 0;
    std::uint64_t lastAnswer = 0;
    std::uint64_t nextMark = songStart + static_cast<std::uint64_t>(markEvery);
    std::uint32_t noise = 12345;
    double callbackDue = 0;           // a callback is not served before this time
    // Right after a start and a stall the clock may be a block or two out; the rest is held.
    const double settledFrom = s.lateStart + settle;
    const double resumed = s.stallAt + s.stallFor;

    for (std::int64_t ns = 0; ns <= static_cast<std::int64_t>(seconds * 1e9); ns += stepNs) {
        const double t = static_cast<double>(ns) / 1e9;
        const bool stopped = t >= s.stallAt && t < s.stallAt + s.stallFor;
        if (t >= resumed && s.latencyAfterStall >= 0) queued = s.latencyAfterStall * rate;
        // The card.
        if (t >= s.lateStart) {
            if (dry && static_cast<double>(handedOut) - card >= queued) dry = false;
            if (!dry) {
                const double before = card;
                card = std::min(static_cast<double>(handedOut), card + stepNs * 1e-9 * rate * (1 + s.ppm * 1e-6));
                for (std::size_t i = 0; i < rowHeardAt.size(); ++i) {
                    const double frame = static_cast<double>(songStart) + markEvery * static_cast<double>(i + 1);
                    if (rowHeardAt[i] < 0 && before <= frame && card > frame) rowHeardAt[i] = t;
                }
                if (card >= static_cast<double>(handedOut)) dry = true;
            }
        }
        if (stopped) continue;
        // The timer's look, every millisecond, before this moment's callbacks: after a stall
        // the timer may wake before the device's thread.
        if (ns % 1000000 == 0) {
            const std::uint64_t heard = heardClockFrames(&clock, ns);
            out.wentBack = out.wentBack || heard < lastAnswer;
            lastAnswer = heard;
            if (t < s.lateStart) out.ticksBeforeStart += ticksHeard(heard, songStart, s.rate, hundredHertz);
            const bool settled = t >= settledFrom && !(t >= s.stallAt && t < resumed + settle);
            out.worstLead = std::max(out.worstLead, (static_cast<double>(heard) - card) / rate);
            if (settled) out.worstError = std::max(out.worstError, std::fabs(static_cast<double>(heard) - card) / rate);
            simulatedNow = t;
            out.marksSent += deliverHeardMarks(&marks, heard);
            out.ticksAtEnd = ticksHeard(heard, songStart, s.rate, hundredHertz);
            out.trueTicksAtEnd = ticksHeard(static_cast<std::uint64_t>(card), songStart, s.rate, hundredHertz);
        }
        // The host's callbacks: what was handed out before the block sounds `queued` from now.
        while (t >= s.lateStart && t >= callbackDue && static_cast<double>(handedOut) - card <= queued) {
            heardClockReport(&clock, ns, handedOut, handedOut + block);
            // The block's rows: a mark wherever one falls inside it.
            while (nextMark < handedOut + block) {
                holdMark(&marks, {nextMark, noteMarkSent, static_cast<std::int32_t>(rowHeardAt.size()), 0, 0});
                rowHeardAt.push_back(-1);
                markSentAt.push_back(-1);
                nextMark += static_cast<std::uint64_t>(markEvery);
            }
            handedOut += block;
            noise = noise * 1103515245u + 12345u;
            callbackDue = t + s.jitter * static_cast<double>(noise >> 16 & 0x7FFF) / 32768.0;
        }
        if (s.measured && ns % 50000000 == 17000000) {
            heardClockMeasured(&clock, ns, handedOut, static_cast<double>(handedOut) - card);
        }
    }
    out.marksHeld = static_cast<int>(rowHeardAt.size());
    for (std::size_t i = 0; i < rowHeardAt.size(); ++i) {
        const double at = rowHeardAt[i];
        if (markSentAt[i] < 0 || at < settledFrom || (at >= s.stallAt && at < resumed + settle)) continue;
        const double late = markSentAt[i] - rowHeardAt[i];
        out.earliestMark = std::min(out.earliestMark, late);
        out.latestMark = std::max(out.latestMark, late);
    }
    return out;
}

TEST(HeardClock, TicksAndMarksFollowTheCardThroughLateStartsStallsAndDrift) {
    const Scenario scenarios[] = {
        {"steady card", 44100, 0, 0, 99, 0, 0.023, 0.0005},
        {"card 1.5 s late", 44100, 0, 1.5, 99, 0, 0.023, 0.0005},
        {"stopped 0.8 s", 48000, 0, 0.2, 5, 0.8, 0.02, 0.0005},
        {"stopped 10 s", 22050, 0, 0.2, 5, 10, 0.03, 0.0005},
        {"card 500 ppm fast", 44100, 500, 0, 99, 0, 0.023, 0.0005},
        {"card 500 ppm slow", 32000, -500, 0, 99, 0, 0.023, 0.0005},
        {"11025 Hz, long latency", 11025, 200, 0.7, 6, 0.8, 0.15, 0.001},
        {"uneven callbacks", 44100, 100, 0, 99, 0, 0.04, 0.003},
        {"150 ms sink, measured", 44100, 300, 1.2, 6, 0.8, 0.15, 0.0005, 0.0116, true},
        {"5 ms sink, measured", 48000, -300, 0, 4, 10, 0.005, 0.001, 0.0107, true},
        // The first measurement after the output starts afresh counts whole, not a tenth.
        {"sink holding 40 ms after a stall, measured", 44100, 0, 0.3, 5, 0.8, 0.012, 0.0005, 0.012, true, 0.04},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const double seconds = s.stallFor > 5 ? 24 : 12;
        const Outcome o = simulate(s, seconds);
        EXPECT_FALSE(o.wentBack) << "the clock never goes backwards";
        EXPECT_EQ(o.ticksBeforeStart, 0u) << "no tick before the song is heard";
        EXPECT_LT(o.worstError, 0.002) << "the clock's answer against the card";
        // (Unless the audio system holds more after a stall than before, which only its next
        // measurement tells.)
        if (s.latencyAfterStall < 0) {
            EXPECT_LT(o.worstLead, 0.002) << "not even a start or a stall puts the clock ahead of the card";
        }
        // A tick or two of slack: the timer looks every millisecond.
        EXPECT_LE(o.ticksAtEnd, o.trueTicksAtEnd + 1);
        EXPECT_GE(o.ticksAtEnd + 1, o.trueTicksAtEnd);
        EXPECT_GT(o.marksSent, 20);
        EXPECT_GE(o.marksSent + 1, o.marksHeld) << "every mark heard went out";
        // The timer looks every millisecond, the card moves a quarter of one at a time.
        EXPECT_GT(o.earliestMark, -0.001) << "marks go out as their rows sound, not before";
        EXPECT_LT(o.latestMark, 0.002) << "nor after";
        std::printf("%-24s worst %.2f ms, ahead %.2f ms, marks %+.2f..%+.2f ms, ticks %llu (card %llu)\n", s.name,
                    o.worstError * 1e3, o.worstLead * 1e3, o.earliestMark * 1e3, o.latestMark * 1e3,
                    static_cast<unsigned long long>(o.ticksAtEnd), static_cast<unsigned long long>(o.trueTicksAtEnd));
    }
}

}  // namespace
