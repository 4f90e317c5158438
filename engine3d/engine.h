// SPDX-License-Identifier: MIT
/// @file
/// The 3D engine's chief header: the math, the object table and its loader, the attributes,
/// the camera and lights, the frame rendering and the triangle fillers.
///
/// The calls in order: engineInit (after videoInit, whose screen the engine draws into),
/// loadObject for slots 0, 1, 2..., the attributes of each object, cameraInit and setLight,
/// then per frame setObjectAngles and setObjectPosition as things move, and renderScene over
/// the background already in backBuffer; engineRelease at the end.
#pragma once

#include "engine3d/attributes.h"
#include "engine3d/camera.h"
#include "engine3d/fillers.h"
#include "engine3d/math3d.h"
#include "engine3d/objects.h"
#include "engine3d/render.h"
#include "gfxlib/global_names.h"

namespace tolvin {

}  // namespace tolvin
