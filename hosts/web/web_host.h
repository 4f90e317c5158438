// SPDX-License-Identifier: MIT
// What the two halves of the web host (host_web.cpp, audio_web.cpp) share.
#pragma once

#include <cstdint>

namespace tolvin {

// The browser's monotonic clock (performance.now) in nanoseconds.
std::int64_t webNowNs();

// Mixes what the sound output needs next and sends the sync marks it has played.
void webAudioPump();

// Sample frames mixed so far and sync marks sent, for the page's status readout.
std::uint64_t webAudioFramesMixed();
std::uint64_t webAudioMarksSent();

}  // namespace tolvin
