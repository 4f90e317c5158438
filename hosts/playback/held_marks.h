// SPDX-License-Identifier: MIT
// Sync marks held back until the music that carries them is heard. A host whose output mixes
// ahead of the loudspeakers (the desktop's device, the web page) keeps each mark here with the
// sample frame of the output stream where its row begins, and sends it when playback passes
// that frame, so the scenes change with the music as it sounds.
#pragma once

#include <cstdint>
#include <deque>

#include "sound/sound.h"

namespace tolvin {

struct HeldMark {
    std::uint64_t frame = 0;   // sample frame of the output stream where the row begins
    SyncRoutine routine = nullptr;
    std::int32_t value = 0;
    std::int32_t position = 0;
    std::int32_t row = 0;
};

struct HeldMarks {
    std::deque<HeldMark> waiting;   // in the order the mixer reached them
};

void holdMark(HeldMarks* marks, const HeldMark& mark);
// Sends every waiting mark whose frame is before heardFrame, in order; returns how many.
int deliverHeardMarks(HeldMarks* marks, std::uint64_t heardFrame);

}  // namespace tolvin
