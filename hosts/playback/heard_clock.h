// SPDX-License-Identifier: MIT
// Where the listener is in an output stream: the sample frames heard so far, from what the
// output reports at each of its callbacks (so many frames handed to it, of which the audio
// system still holds its latency) and on the steady clock between them. A report is taken as
// what has at least been heard (a late callback says less); the estimate follows the sound
// card's own clock as that drifts from the processor's, starts afresh when the output stalls
// or starts late, never goes backwards and never passes what the output was given.
//
// The latency is the host's estimate until the audio system measures it; each measurement
// (what it holds now, unheard) corrects the estimate and the latency the callbacks report with,
// the first after the start or after the output started afresh whole, later ones in part.
// Where a measurement is on its way, the clock waits for the first one, a little while at most.
#pragma once

#include <cstdint>

namespace tolvin {

struct HeardClock {
    int rate = 44100;               // frames per second
    double latency = 0;             // frames the audio system holds at a callback, unheard
    bool awaitingMeasure = false;   // the first measurement has not come yet
    int measurements = 0;
    bool reported = false;          // a callback has reported since the start
    std::int64_t firstReportNs = 0;
    std::int64_t anchorNs = 0;      // the estimate: anchorFrame heard at anchorNs,
    double anchorFrame = 0;         //   going on at rate frames a second
    std::uint64_t handedOut = 0;    // frames given to the output so far
    std::uint64_t heard = 0;        // the last answer
};

// Starts counting an output stream of rate frames a second from frame 0, whose audio system
// is taken to hold latencyFrames at each callback; measured: it will say how much it holds.
void heardClockStart(HeardClock* clock, int rate, double latencyFrames, bool measured);
// A callback at nowNs (steady clock): before frames had been handed out, after are now.
void heardClockReport(HeardClock* clock, std::int64_t nowNs, std::uint64_t before, std::uint64_t after);
// An output that keeps its own count says at nowNs that at least heardNow of the handedOut
// frames have been heard (a callback's report is one, before less the latency).
void heardClockPlayed(HeardClock* clock, std::int64_t nowNs, double heardNow, std::uint64_t handedOut);
// The audio system holds heldFrames of the handedOut frames, unheard, at nowNs.
void heardClockMeasured(HeardClock* clock, std::int64_t nowNs, std::uint64_t handedOut, double heldFrames);
// No measurement will come (the audio system cannot be asked): the estimate stands.
void heardClockUnmeasured(HeardClock* clock);
// Frames heard by nowNs: 0 before the first report, at most what was handed out, never fewer
// than the previous answer.
std::uint64_t heardClockFrames(HeardClock* clock, std::int64_t nowNs);

}  // namespace tolvin
