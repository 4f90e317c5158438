// SPDX-License-Identifier: MIT
// The rectangle the fillers cut a triangle to.
#pragma once

#include <cstdint>

namespace tolvin {

// Inclusive: the clip rectangle, or one band of its rows when a frame is drawn in bands side by
// side.
struct ClipArea {
    std::int32_t left, top, right, bottom;
};

// The clip rectangle of gfxlib/screen.h as it stands.
ClipArea currentClipArea();

}  // namespace tolvin
