// SPDX-License-Identifier: MIT
/// @file
/// The screen every drawing routine writes: its geometry, the back buffer, and the
/// presentation routine in force. videoInit (video.h) fills these in for the mode it sets; the
/// effects, the 3D engine and a program's own drawing read them directly.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The mode number of the text screen (BIOS mode 3), where no back buffer exists.
constexpr std::int32_t modeText = 3;
/// The mode number of VGA mode 13h: 320 x 200 pixels, one palette index a byte.
constexpr std::int32_t mode13h = 19;
/// The most lines a mode may have: the length of rowOffset.
constexpr int maxScreenLines = 1024;

/// The mode in force: modeText, mode13h, or a VESA mode number (plus vesaLinearFlag, 0x4000,
/// when it runs on the linear frame buffer).
extern std::int32_t currentMode;
/// Visible pixels per line of the mode in force (0 in text mode).
extern std::int32_t screenWidth;
/// Lines of the mode in force (0 in text mode).
extern std::int32_t screenHeight;
/// Bytes from one line of the back buffer to the next; at least screenWidth.
extern std::int32_t bytesPerLine;
/// Bytes of the back buffer: bytesPerLine x screenHeight (64000 in mode 13h).
extern std::int32_t screenSize;
/// The frame every drawing operation writes into: screenSize bytes, one palette index a pixel,
/// row-major, top line first. Valid from a successful videoInit to videoClose.
extern std::uint8_t* backBuffer;
/// The first byte of visible video memory (the 64 KB window in a banked VESA mode).
extern std::uint8_t* screenBase;
/// The clip rectangle the 3D fillers keep to, inclusive, in pixels: its left column (0 after
/// videoInit; setClipRect in engine3d/fillers.h changes all four).
extern std::int32_t clipLeft;
/// The clip rectangle's top line (0 after videoInit).
extern std::int32_t clipTop;
/// The clip rectangle's right column (screenWidth - 1 after videoInit).
extern std::int32_t clipRight;
/// The clip rectangle's bottom line (screenHeight - 1 after videoInit).
extern std::int32_t clipBottom;
/// The column of the 3D engine's projection centre (screenWidth / 2 after videoInit).
extern std::int32_t centerX;
/// The line of the projection centre (screenHeight / 2 after videoInit).
extern std::int32_t centerY;
/// The byte offset of each line in the back buffer: rowOffset[y] = y x bytesPerLine for the
/// lines of the mode in force.
extern std::int32_t rowOffset[maxScreenLines];

/// The routine that presents the back buffer: showFrameMode13h until videoInit sets the one
/// of its mode (showFrameVesa for a VESA mode). Call it once per frame, after drawing.
extern void (*showFrame)();

/// Mode 13h's presentation: waits for the next retrace (1/70 s grid), then copies the 64000
/// bytes of the back buffer into visible memory, where the host's display shows them through
/// the DAC in force.
void showFrameMode13h();

/// What the display scans out: the visible page of video memory, read through the DAC.
struct ScanoutView {
    const std::uint8_t* pixels = nullptr;   ///< first visible pixel; nullptr in text mode
    int width = 0;                          ///< visible pixels per line
    int height = 0;                         ///< visible lines
    int pitch = 0;                          ///< bytes from one line to the next
};

}  // namespace tolvin
