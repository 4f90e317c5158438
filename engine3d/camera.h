// SPDX-License-Identifier: MIT
/// @file
/// The viewer and the directional lights.
#pragma once

#include <cstdint>

#include "engine3d/math3d.h"
#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The viewer: where it stands and how it is turned.
struct Camera {
    double posX;          ///< position, x to the right
    double posY;          ///< position, y up
    double posZ;          ///< position, z forward
    Angle8 angleX;        ///< turn about x (256 a turn)
    Angle8 angleY;        ///< turn about y
    Angle8 angleZ;        ///< turn about z
    Matrix4 viewMatrix;   ///< world to view space, made by updateCamera
    Matrix4 rotation;     ///< the turn alone, for normals and lights
};

/// A camera at the origin, unturned, looking along z.
void cameraInit(Camera* camera);
/// Places the camera at (x, y, z), y up, as setObjectPosition takes positions. setLight and the
/// vertices of a mesh are in the engine's own frame instead, y down: their y is the negative
/// of a position's.
void setCameraPosition(Camera* camera, double x, double y, double z);
/// Turns the camera by ax, ay and az: it turns the world by these angles (not their inverse).
void setCameraAngles(Camera* camera, Angle8 ax, Angle8 ay, Angle8 az);
/// Makes viewMatrix and rotation from the position and angles (renderScene does it each frame).
void updateCamera(Camera* camera);
/// Points light index (0..lightCount-1, else ignored) from (fromX, fromY, fromZ) towards
/// (toX, toY, toZ), in the engine's own frame (y down), turned with the camera each frame;
/// equal points give a light that adds nothing. The frame is not the one positions use
/// (setObjectPosition, setCameraPosition: y up): a light from above has a negative fromY, as
/// in setLight(0, 0, -1, 0, 0, 0, 0), where a position above the origin has a positive y.
void setLight(std::int32_t index, double fromX, double fromY, double fromZ, double toX, double toY,
              double toZ);

}  // namespace tolvin
