// SPDX-License-Identifier: MIT
// The timer's pace while a song is heard: its ticks are counted on the music as it sounds, not
// on the processor's clock, so a slow start of the output, a stall or a sound card whose clock
// drifts cannot move the scenes timed by ticks away from the music.
#pragma once

#include <cstdint>

namespace tolvin {

// How many ticks of a timer of rate thousandths of a hertz are due once the output has been
// heard up to (not including) frame heardFrames of its stream, at sampleRate frames a second,
// the song having begun at stream frame songStart: tick n (from 1) is due once
// n * sampleRate * 1000 / rate frames of the song have sounded, that is n / 100 s into the
// song for the demo's 100 Hz. Exact for every rate, whether or not it divides the sample rate
// (11025 Hz gives 110.25 frames a tick); 0 before the song is heard.
std::uint64_t ticksHeard(std::uint64_t heardFrames, std::uint64_t songStart, int sampleRate,
                         std::int32_t rate);

}  // namespace tolvin
