// SPDX-License-Identifier: MIT
// What the page shows about the run (and the browser test reads): a block of 32-bit counters
// that the page finds by name. pageStatusFields is the one list of them; the page reads it
// through tolvin_status_layout, so neither side counts places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include "gfxlib/global_names.h"

namespace tolvin {

struct PageStatus {
    std::int32_t framesShown = 0;     // frames the demo has shown (showFrame)
    std::int32_t lastFrameTick = 0;   // the tick of the last of them
    std::int32_t tick = 0;            // the 100 Hz clock
    std::int32_t sync = 0;            // the music's sync value
    std::int32_t framesMixed = 0;     // sample frames mixed
    std::int32_t marksSent = 0;       // sync marks given out as their rows were heard
};

struct PageStatusField {
    const char* name;     // as the page's status object calls it
    std::size_t offset;   // in bytes from the start of PageStatus
};

inline constexpr PageStatusField pageStatusFields[] = {
    {"framesShown", offsetof(PageStatus, framesShown)},
    {"lastFrameTick", offsetof(PageStatus, lastFrameTick)},
    {"tick", offsetof(PageStatus, tick)},
    {"sync", offsetof(PageStatus, sync)},
    {"framesMixed", offsetof(PageStatus, framesMixed)},
    {"marksSent", offsetof(PageStatus, marksSent)},
};
static_assert(std::size(pageStatusFields) * sizeof(std::int32_t) == sizeof(PageStatus),
              "every field of PageStatus is named in pageStatusFields");

}  // namespace tolvin
