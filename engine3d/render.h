// One frame of the painter's pipeline: classify, transform, cull, sort, fill.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"

constexpr double nearDistance = 3.0;
constexpr double farDistance = 1000.0;

void renderScene(Camera* camera);
void drawPolygonList();

// When set, every renderScene reports how long it took (steady clock) and how many polygons
// it drew; the recorder's profile uses it. Unset, renderScene reads no clock.
using RenderSceneTimer = void (*)(std::uint64_t nanoseconds, std::int32_t polygons);
extern RenderSceneTimer renderSceneTimer;
