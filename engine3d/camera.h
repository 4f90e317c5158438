// The viewer and the directional lights.
#pragma once

#include <cstdint>

#include "engine3d/math3d.h"
#include "gfxlib/types.h"

struct Camera {
    double posX, posY, posZ;
    Angle8 angleX, angleY, angleZ;
    Matrix4 viewMatrix;
    Matrix4 rotation;
};

void cameraInit(Camera* camera);
void setCameraPosition(Camera* camera, double x, double y, double z);
void setCameraAngles(Camera* camera, Angle8 ax, Angle8 ay, Angle8 az);
void updateCamera(Camera* camera);
void setLight(std::int32_t index, double fromX, double fromY, double fromZ, double toX, double toY,
              double toZ);
