// One frame of the painter's pipeline: classify, transform, cull, sort, fill.
#pragma once

#include "engine3d/camera.h"

constexpr double nearDistance = 3.0;
constexpr double farDistance = 1000.0;

void renderScene(Camera* camera);
void drawPolygonList();
