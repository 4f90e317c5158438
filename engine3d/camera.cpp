// SPDX-License-Identifier: MIT
#include "engine3d/camera.h"

#include "engine3d/objects.h"

namespace tolvin {

void cameraInit(Camera* camera) {
    camera->posX = camera->posY = camera->posZ = 0.0;
    camera->angleX = camera->angleY = camera->angleZ = 0;
    matIdentity(&camera->viewMatrix);
    matIdentity(&camera->rotation);
}

void setCameraPosition(Camera* camera, double x, double y, double z) {
    camera->posX = x;
    camera->posY = y;
    camera->posZ = z;
}

void setCameraAngles(Camera* camera, Angle8 ax, Angle8 ay, Angle8 az) {
    camera->angleX = ax;
    camera->angleY = ay;
    camera->angleZ = az;
}

// The camera turns the world by its own angles, not their inverse; y is flipped into the
// engine's downward frame like every object's position.
void updateCamera(Camera* camera) {
    matRotation(&camera->rotation, camera->angleX, camera->angleY, camera->angleZ);
    matTranslation(&camera->viewMatrix, -camera->posX, camera->posY, -camera->posZ);
    matMultiply(&camera->viewMatrix, &camera->rotation);
}

void setLight(std::int32_t index, double fromX, double fromY, double fromZ, double toX, double toY,
              double toZ) {
    if (index < 0 || index >= lightCount || !lightDirections) return;
    const Vec3 d{toX - fromX, toY - fromY, toZ - fromZ};
    const double length = length3(d);
    lightDirections[index] =
        length == 0.0 ? Vec3{0.0, 0.0, 0.0} : Vec3{d.x / length, d.y / length, d.z / length};
}

}  // namespace tolvin
