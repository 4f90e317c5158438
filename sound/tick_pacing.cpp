// SPDX-License-Identifier: MIT
#include "sound/tick_pacing.h"

namespace tolvin {

std::uint64_t ticksHeard(std::uint64_t heardFrames, std::uint64_t songStart, int sampleRate,
                         std::int32_t rate) {
    if (heardFrames <= songStart || sampleRate <= 0 || rate <= 0) return 0;
    // floor(frames * rate / (sampleRate * 1000)), in 64-bit words: whole seconds of the song
    // give rate / 1000 ticks each, and what is left of a second (below 192000 frames, times a
    // rate below 2^20) stays small.
    const std::uint64_t frames = heardFrames - songStart;
    const auto perSecond = static_cast<std::uint64_t>(sampleRate);
    const auto milliHertz = static_cast<std::uint64_t>(rate);
    const std::uint64_t inSeconds = frames / perSecond * milliHertz;   // thousandths of ticks
    const std::uint64_t rest = frames % perSecond * milliHertz;        // over perSecond
    return inSeconds / 1000 + (inSeconds % 1000 * perSecond + rest) / (perSecond * 1000);
}

}  // namespace tolvin
