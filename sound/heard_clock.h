// SPDX-License-Identifier: MIT
// Where the listener is in an output stream: the sample frames heard so far, from what the
// output reports now and then (at each of its callbacks: so many frames handed to it, so many
// of them already through the loudspeaker) and on the steady clock between those reports.
// Callbacks come unevenly, so each report only nudges the estimate; it follows the sound
// card's own clock as that drifts from the processor's, jumps when the output stalls or starts
// late, never goes backwards and never passes what the output was given.
#pragma once

#include <cstdint>

struct HeardClock {
    int rate = 44100;               // frames per second
    bool reported = false;          // a report has come since the start
    std::int64_t anchorNs = 0;      // the estimate: anchorFrame heard at anchorNs,
    double anchorFrame = 0;         //   going on at rate frames a second
    std::uint64_t handedOut = 0;    // frames given to the output so far
    std::uint64_t heard = 0;        // the last answer
};

// Starts counting an output stream of rate frames a second from frame 0.
void heardClockStart(HeardClock* clock, int rate);
// The output reports at nowNs (steady clock) that it has been handed handedOut frames, of
// which heardNow have been heard by now (less where the output's latency keeps the rest).
void heardClockReport(HeardClock* clock, std::int64_t nowNs, double heardNow, std::uint64_t handedOut);
// Frames heard by nowNs: 0 before the first report, at most handedOut, and never fewer than
// the previous answer.
std::uint64_t heardClockFrames(HeardClock* clock, std::int64_t nowNs);
