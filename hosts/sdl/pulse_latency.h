// SPDX-License-Identifier: MIT
// The output latency as a PulseAudio server (or PipeWire's, which speaks its protocol) tells
// it: how long this process's playback stream waits in the server and the sink before it is
// heard. SDL2 does not report it, so a thread of our own asks the server now and then, through
// libpulse loaded when it is there; without it the caller keeps its estimate.
#pragma once

#include <cstdint>

namespace tolvin {

// Starts asking; measured(microseconds) is called on that thread with each answer in which
// nothing was handed to the output while the server looked (handedOut, the frames handed out so
// far, read before and after, tells), and unmeasured() if the server cannot be asked after all.
// Until measured answers true (the answer was used: the output has begun to play) the server is
// asked often, so that the clock waiting for the first answer waits a few milliseconds only.
// False when libpulse is not to be had.
bool startPulseLatency(bool (*measured)(std::int64_t microseconds), void (*unmeasured)(),
                       std::uint64_t (*handedOut)());
// Stops asking; measured is not called once this returns.
void stopPulseLatency();

}  // namespace tolvin
