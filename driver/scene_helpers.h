// SPDX-License-Identifier: MIT
// Small pieces every scene is made of: showing and hiding objects, whole-frame copies and the
// 8.8 angle accumulators.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine3d/attributes.h"
#include "engine3d/objects.h"
#include "gfxlib/types.h"
#include "gfxlib/video.h"

constexpr std::int32_t framePixels = 64000;   // the 320 x 200 back buffer

// The flags of a hidden object: every bit but objectShown.
constexpr std::uint8_t objectHidden = 255 - tolvin::objectShown;

// The demo puts an object in one of three states, each by assigning all of its flags: shown
// (one-sided: showing also clears objectTwoSided), shown two-sided, and hidden (objectHidden,
// as the catalogue stores every object but one).
inline void showObject(std::int32_t slot) {
    tolvin::setObjectFlags(slot, tolvin::objectShown, tolvin::flagsAssign);
}
inline void showObjectTwoSided(std::int32_t slot) {
    tolvin::setObjectFlags(slot, tolvin::objectShown | tolvin::objectTwoSided, tolvin::flagsAssign);
}
inline void hideObject(std::int32_t slot) { tolvin::setObjectFlags(slot, objectHidden, tolvin::flagsAssign); }

inline tolvin::SceneObject& sceneObject(std::int32_t slot) { return tolvin::objectTable[slot]; }

inline void clearBackBuffer() { std::memset(tolvin::backBuffer, 0, framePixels); }
inline void copyToBackBuffer(const tolvin::Picture& picture) {
    std::memcpy(tolvin::backBuffer, picture.pixels, framePixels);
}

// An 8.8 angle accumulator. Only its bits 8..15 ever reach an angle byte, so it is kept to
// 16 bits: a scene held for hours on a missing sync mark cannot overflow it.
inline std::int32_t turn88(std::int32_t accumulator, std::int32_t step) {
    return (accumulator + step) & 0xFFFF;
}
inline tolvin::Angle8 angleOf88(std::int32_t accumulator) {
    return static_cast<tolvin::Angle8>((accumulator >> 8) & 255);
}
inline std::int32_t accumulatorOf(tolvin::Angle8 angle) { return angle * 256; }
