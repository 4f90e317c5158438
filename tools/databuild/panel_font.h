// SPDX-License-Identifier: MIT
// The text panel's own letters, drawn for the lens texel by texel. The lens shows its texture
// about a texel to a pixel, but each span of its polygons starts on a whole texel, so one row
// may be shifted a texel against the next, and a texel here and there is dropped or doubled. A
// stroke one texel wide breaks under that, and a gap one texel wide closes: these letters are
// drawn with a pen two or three texels wide (a texel more along a slant) and keep two texels
// between strokes, so a shifted row still overlaps its neighbours and a gap stays open.
#pragma once

#include <string>

#include "tools/databuild/lettering.h"

namespace databuild {

// The smallest capitals the letters are drawn at: below it the bars of an E, two texels each,
// would leave gaps narrower than two.
constexpr int panelFontMinimumCap = 12;

// The width of a space.
constexpr int panelFontSpace = 4;

// The text in one row, capitals `cap` texels tall (at least panelFontMinimumCap) and stems
// `stem` texels wide (at least 2), the stems of an H `counter` apart (at least 3; the slants of
// M, N and W keep two from the stems), `tracking` texels between letters (at least 2), one bit a
// texel, cropped to its ink across. A word that mixes cases (the group's and the coder's names)
// keeps its small letters, drawn to the height of the lower two thirds; any other is set in
// capitals. Throws on a letter the font lacks.
Mask renderPanelText(const std::string& text, int cap, int stem, int counter, int tracking);

}  // namespace databuild
