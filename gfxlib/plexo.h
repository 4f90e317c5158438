// SPDX-License-Identifier: MIT
/// @file
/// plexo, the demo's graphics library, in one header: video modes and the screen, VESA modes,
/// the palette, the picture and font readers, the error codes, the keyboard handler, the text
/// console, the 100 Hz tick and the host contract. The drawing threads (drawing_threads.h),
/// the scan-out helpers for hosts (scanout.h) and the simulated card's test interface
/// (vbe_test_interface.h) have headers of their own.
#pragma once

#include "gfxlib/console.h"
#include "gfxlib/drawing.h"
#include "gfxlib/errors.h"
#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "gfxlib/program.h"
#include "gfxlib/readers.h"
#include "gfxlib/ticks.h"
#include "gfxlib/types.h"
#include "gfxlib/vesa.h"
#include "gfxlib/video.h"
#include "gfxlib/global_names.h"

namespace tolvin {

}  // namespace tolvin
