// SPDX-License-Identifier: MIT
// The 17 objects of data.dat, each shaped for the scene that shows it.
#pragma once

#include "driver/slots.h"
#include "tools/databuild/mesh.h"

namespace databuild {

// The text panel's texture holds two pictures. The disc of radius 128 around (128, 128) is the
// lens's reflection (slot 5): environment mapping reaches no texel outside it, and the lines are
// stamped across its middle. The four corners outside the disc texture the backdrop (panelBackdropObject,
// backdrop.h): the lens can never show them.
// The rows of the texture's dark band that the lines are set on (they are stamped from row 90).
struct PanelBand {
    int top, bottom;
};
constexpr PanelBand panelBand{86, 150};

// The mesh that goes into an object slot.
Mesh sceneObject(ObjectSlot slot);

}  // namespace databuild
