// SPDX-License-Identifier: MIT
/// @file
/// Video modes: switching between the text screen and a graphics mode, and waiting for the
/// display's refresh. The screen geometry the modes set is in screen.h, the adapter's memory in
/// video_memory.h; both come with this header.
#pragma once

#include <cstdint>

#include "gfxlib/screen.h"
#include "gfxlib/types.h"
#include "gfxlib/version.h"
#include "gfxlib/video_memory.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Switches to a graphics mode and gives it a back buffer.
///
/// mode is mode13h (19) for VGA's 320 x 200, or a VESA mode number (0x100 to 0x107, see
/// vesa.h) for a larger 256-colour mode. On success the screen geometry of screen.h describes
/// the mode, backBuffer holds screenSize bytes, showFrame presents them and the host's display
/// is open. With verbose non-zero it first prints the library's banner and waits for a key.
///
/// @return 0 on success; errNoMemory when there is no memory for the back buffer or the
///         adapter, errNoDisplay when the host cannot open its display, or one of the VESA
///         codes (errVesaNotDetected, errVesaModeNotSupported, errVesaFunctionNotSupported)
///         for a VESA mode. On failure the library stays in text mode.
[[nodiscard]] ErrorCode videoInit(std::int32_t mode, std::uint8_t verbose);
/// Releases the back buffer, closes the host's display and returns to the text screen
/// (currentMode = modeText). Call it once after a successful videoInit.
void videoClose();
/// Returns at the next retrace: the next boundary of the display's 70 Hz refresh grid.
void waitRetrace();
/// The BIOS mode service: 3 (modeText) closes the display and returns to text, 0x13 opens the
/// 320 x 200 display without touching the back buffer; other numbers do nothing.
void setBiosMode(std::uint8_t mode);

/// The page of video memory the display shows now, for hosts that scan it out; pixels is
/// nullptr in text mode.
ScanoutView visibleScreen();

}  // namespace tolvin
