// SPDX-License-Identifier: MIT
/// @file
/// The per-frame full-screen effects, over 320 x 200 frames of palette indices (mode 13h):
/// wobble, rotating zoom, tunnel, bump mapping, a zoomed mask and the stamping of text into a
/// texture. None fails or allocates; each visits every pixel it draws once, with table look-ups
/// (tables.h, built first) and fixed-point steps. Sizes other than those given are not checked.
/// With several drawing threads (gfxlib/drawing_threads.h) the rows are shared among them; the
/// result is the same byte for byte.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Draws source (320 x 200 pixels) into backBuffer, each row shifted by WobbleTable[(phaseY +
/// y) & 255] lines and each column by WobbleTable[(phaseX + x) & 255] columns. A pixel whose
/// source falls outside columns 1..319 or rows 1..199 is left as it was.
void wobbleDraw(const std::uint8_t* source, std::int32_t phaseX, std::int32_t phaseY);
/// Draws source (a 320 x 200 Picture) into destination (64000 bytes) turned by angle about the
/// screen centre and zoomed by scale (256: one source pixel a screen pixel; larger shrinks the
/// picture). Pixels whose source falls outside columns 1..319 or rows 1..199 become 0.
void rotozoomDraw(const Picture* source, std::uint8_t* destination, std::int32_t scale, Angle8 angle);
/// Draws a tunnel into destination (64000 bytes) from texture (256 x 256) through
/// CurrentTunnelTable: pixel n shows texel (offset + the table's entry n) mod 65536, the high
/// byte being the angle around the centre and the low byte the depth. Raising offset's low
/// byte flies into the tunnel; raising its high byte turns it. With no table (CurrentTunnelTable
/// null, buildTunnelTable not yet called), no texture or no destination it draws nothing.
void tunnelDraw(const Picture* texture, std::uint8_t* destination, std::uint16_t offset);
/// Bump mapping: lights height (320 x 200, a height a pixel) from (lightX, lightY) in screen
/// pixels through lightMap (256 x 256, buildLightMap), into rows 1..198 and columns 1..318 of
/// backBuffer. The light reaches 128 pixels; the results index a palette dark at 0.
void bumpDraw(const Picture* height, const Picture* lightMap, std::int32_t lightX, std::int32_t lightY);
/// Draws mask (128 x 128) centred on the screen, zoomed by scale (256: one texel a pixel;
/// smaller enlarges it): colour 255 into backBuffer wherever the mask is not 0, nothing
/// elsewhere.
void zoomMaskDraw(const Picture* mask, std::int32_t scale);
/// Copies the rectangle x1..x2, y1..y2 (inclusive) of sheet (512 pixels wide) into texture (256
/// bytes a line) at (dx, dy): colour wherever the sheet is not 0. Nothing is written when x2 <
/// x1 or y2 < y1; nothing is clipped, so both rectangles must lie inside their pictures.
void stampRect(const Picture* sheet, std::uint8_t* texture, std::int32_t x1, std::int32_t y1,
               std::int32_t x2, std::int32_t y2, std::int32_t dx, std::int32_t dy, std::uint8_t colour);

}  // namespace tolvin
