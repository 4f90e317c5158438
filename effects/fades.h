// SPDX-License-Identifier: MIT
/// @file
/// Blocking palette fades: every DAC component moves one unit per step towards its target, one
/// step per delay ticks of TickCount (gfxlib/ticks.h), so dark colours arrive before bright
/// ones. Nothing is drawn while a fade runs; the music goes on, and only Esc is watched.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Fades the DAC from black (every component 0) to target.
///
/// Each step writes all 256 entries with setColorRgb, then waits delay ticks (1/100 s each;
/// the wait after the last step included). A fade runs m + 1 steps, m being the largest
/// component of target (at most 64 steps, (m + 1) x delay ticks), and leaves the DAC holding
/// target. TickCount must be advancing (the sound system's timer, or startTickTimer), or a
/// delay above 0 waits for ever.
///
/// Esc (lastScanCode = scanEsc) seen during a wait calls the routine given to setFadeEscape;
/// without one, or if it returns, the fade stops there and returns with the DAC as its last
/// step left it. With delay 0 Esc is never looked at.
void fadeFromBlack(const Palette* target, std::uint8_t delay);
/// Fades the DAC from white (every component 63) to target, as fadeFromBlack with the
/// components moving down: 64 - s steps, s being the smallest component of target.
void fadeFromWhite(const Palette* target, std::uint8_t delay);

/// The routine a fade calls when it sees Esc in one of its waits: the program's orderly way
/// out, which need not return (the demo gives its exitDemo). nullptr, the default, makes a fade
/// simply stop at Esc. Set it on the main thread, before the fades that should use it.
void setFadeEscape(void (*routine)());

}  // namespace tolvin
