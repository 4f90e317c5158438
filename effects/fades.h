// Blocking palette fades: every DAC component moves one unit per step, one step per delay ticks.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

void fadeFromBlack(const Palette* target, std::uint8_t delay);
void fadeFromWhite(const Palette* target, std::uint8_t delay);
