// SPDX-License-Identifier: MIT
/// @file
/// Setters of an object's size, place, turn, visibility and drawing mode. Each stores what it
/// is given, unchecked; a slot outside the table is ignored.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Scales the object's vertices once, for good, so that its farthest vertex lies size units
/// from its origin. An object whose vertices all lie at the origin keeps its size.
void setObjectSize(std::int32_t slot, double size);
/// Places the object's origin at (x, y, z): x right, y up, z away from the camera. setLight and
/// a mesh's vertices take the engine's own frame instead, y down.
void setObjectPosition(std::int32_t slot, double x, double y, double z);
/// Turns the object by ax about x, then ay about y, then az about z (256 steps a turn).
void setObjectAngles(std::int32_t slot, Angle8 ax, Angle8 ay, Angle8 az);
/// The operations of setObjectFlags.
enum : std::uint8_t {
    flagsAssign = 1,   ///< the flags become the value
    flagsAnd = 2,      ///< the flags keep only the value's bits
    flagsOr = 3,       ///< the value's bits are added to the flags
};
/// Changes the object's flags (objects.h) by operation (flagsAssign, flagsAnd, flagsOr); other
/// operations do nothing. objectShown makes it drawn.
void setObjectFlags(std::int32_t slot, std::uint8_t value, std::uint8_t operation);
/// The palette index of every polygon of the object, for render type 1 in flat colour.
void setPolygonColor(std::int32_t slot, std::int32_t colour);
/// How every polygon of the object is filled: 1 solid, 2 textured (its texture coordinates),
/// 3 environment-mapped (the texture looked up by the view-space vertex normals).
void setRenderType(std::int32_t slot, std::uint8_t type);
/// How solid polygons are shaded: mode 1 flat colour (setPolygonColor), 2 flat lit, 4 gouraud
/// lit. Lit polygons take range shades from palette index base on: base when unlit, base +
/// range - 1 when a light falls straight on them. Textured polygons ignore the shading.
void setShading(std::int32_t slot, std::uint8_t mode, std::uint8_t base, std::uint8_t range);
/// The texture of every polygon of the object: 256 x 256 palette indices, not copied (the
/// caller keeps it alive while the object is drawn).
void setTexture(std::int32_t slot, const std::uint8_t* texture);

}  // namespace tolvin
