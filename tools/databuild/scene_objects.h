// The 17 objects of data.dat, each shaped for the scene that shows it.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// The mesh of an object slot (0..16).
Mesh sceneObject(int slot);

}  // namespace databuild
