// SPDX-License-Identifier: MIT
// The fixed data of the last scenes: the camera's keyframed path and where each line of the
// text panel lies in the font sheet.
#pragma once

#include <cstdint>

// One key of the camera path. Angles are in Angle8 units but signed, so that a segment from 0
// to -51 turns back by 51 units instead of forward through 255.
struct CameraKey {
    double x, y, z;
    std::int32_t angleX, angleY, angleZ;
    std::int32_t frames;   // ticks from this key to the next
};

constexpr int cameraKeyCount = 26;
constexpr int cameraFlightLastKey = 23;   // the flight ends when it reaches this key
extern const CameraKey cameraPath[cameraKeyCount];

// An inclusive rectangle of the 512-pixel-wide font sheet, and where its top-left corner goes
// in the 256 x 256 panel texture.
struct TextLineRect {
    std::int32_t x1, y1, x2, y2;
    std::int32_t dx, dy;
};

constexpr int textLineCount = 22;
extern const TextLineRect textLineRects[textLineCount];
