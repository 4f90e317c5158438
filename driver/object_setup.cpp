// SPDX-License-Identifier: MIT
#include "driver/object_setup.h"

#include "driver/assets.h"
#include "driver/catalogue.h"
#include "engine3d/attributes.h"
#include "engine3d/camera.h"

using namespace tolvin;

// Applies the objectSetup rows to the scene objects, sizes in one pass and the remaining
// attributes in another, which also starts the camera and light. The textures and the text panel's
// buffer must exist before setUpSceneObjects, because it hands over their pixel pointers as they
// stand.
void sizeSceneObjects() {
    for (const ObjectSetup& setup : objectSetup) {
        if (setup.size > 0) setObjectSize(setup.slot, setup.size);
    }
}

void setUpSceneObjects() {
    for (int row = objectSlotCount - 1; row >= 0; --row) {
        const ObjectSetup& setup = objectSetup[row];
        const ObjectSlot slot = setup.slot;
        setObjectPosition(slot, setup.x, setup.y, setup.z);
        setObjectAngles(slot, setup.angleX, setup.angleY, setup.angleZ);
        setRenderType(slot, setup.renderType);
        setShading(slot, 1, 0, 64);
        // A texture of -1 passes neither test, so that object gets no setTexture call.
        if (setup.texture >= 0) setTexture(slot, textures[setup.texture].pixels);
        if (setup.texture == textureOfTextPanel) setTexture(slot, textPanelPixels);
        setObjectFlags(slot, setup.flags, 1);
    }
    cameraInit(&sceneCamera);
    setLight(0, -30, 0, 0, 0, 0, 50);
}
