// SPDX-License-Identifier: MIT
/// @file
/// One frame of the painter's pipeline: classify, transform, cull, sort, fill.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "gfxlib/global_names.h"

namespace tolvin {

constexpr double nearDistance = 3.0;     ///< objects nearer the camera than this are tested polygon by polygon
constexpr double farDistance = 1000.0;   ///< objects farther than this are not drawn

/// Draws every shown object over what backBuffer holds: updates the camera, transforms the
/// objects in range, drops polygons that face away (unless two-sided) or cross the near
/// distance, sorts the rest far to near into DrawList (at most polygonCapacity) and fills them
/// within the clip rectangle. With several drawing threads the rows are shared among them; the
/// picture is the same byte for byte.
void renderScene(Camera* camera);
/// Fills DrawList's drawCount entries again, far to near, one after another (as a frame drawn
/// on one thread does).
void drawPolygonList();

/// A routine told how long each renderScene took.
using RenderSceneTimer = void (*)(std::uint64_t nanoseconds, std::int32_t polygons);
/// When set, every renderScene reports how long it took (steady clock, nanoseconds) and how
/// many polygons it drew; the recorder's profile uses it. Unset, renderScene reads no clock.
extern RenderSceneTimer renderSceneTimer;

}  // namespace tolvin
