// SPDX-License-Identifier: MIT
#include "driver/object_setup.h"

#include "driver/assets.h"
#include "driver/catalogue.h"
#include "engine3d/attributes.h"
#include "engine3d/camera.h"

using namespace tolvin;

void sizeSceneObjects() {
    for (int slot = 0; slot < objectSlotCount; ++slot) {
        if (objectSetup[slot].size > 0) setObjectSize(slot, objectSetup[slot].size);
    }
}

void setUpSceneObjects() {
    for (int slot = objectSlotCount - 1; slot >= 0; --slot) {
        const ObjectSetup& setup = objectSetup[slot];
        setObjectPosition(slot, setup.x, setup.y, setup.z);
        setObjectAngles(slot, setup.angleX, setup.angleY, setup.angleZ);
        setRenderType(slot, setup.renderType);
        setShading(slot, 1, 0, 64);
        if (setup.texture >= 0) setTexture(slot, textures[setup.texture].pixels);
        if (setup.texture == textureOfTextPanel) setTexture(slot, textPanelPixels);
        setObjectFlags(slot, setup.flags, 1);
    }
    cameraInit(&sceneCamera);
    setLight(0, -30, 0, 0, 0, 0, 50);
}
