// A small picture assembled from one flying particle per pixel.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

struct Particle {
    std::int32_t x;      // 24.8 screen column
    std::int32_t y;      // 24.8 screen row
    std::int32_t vx;
    std::int32_t vy;
    std::uint8_t active;
};

constexpr int ParticleCount = 4756;
extern Particle Particles[ParticleCount];

// Refuses (errParticlePictureTooLarge) a picture wider than 218, taller than 50 or with more
// than 4756 pixels, since the draws are not clipped. Fills the first width x height records and
// leaves the rest as they are.
ErrorCode particlesInit(const Picture* picture);
void particlesStep();
void particlesDraw();
