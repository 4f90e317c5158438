// The 3D engine's chief header.
#pragma once

#include "engine3d/attributes.h"
#include "engine3d/camera.h"
#include "engine3d/fillers.h"
#include "engine3d/math3d.h"
#include "engine3d/objects.h"
#include "engine3d/render.h"
