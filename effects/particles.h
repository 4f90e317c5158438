// SPDX-License-Identifier: MIT
/// @file
/// A small picture assembled from one flying particle per pixel: every pixel of the picture
/// starts at a random place on the screen and flies, in 128 equal steps, to its place in the
/// picture, column 102 + j and row 150 + i for picture pixel (j, i).
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// One flying pixel of the particle picture.
struct Particle {
    std::int32_t x;         ///< screen column, 24.8 fixed point (pixel x 256)
    std::int32_t y;         ///< screen row, 24.8 fixed point
    std::int32_t vx;        ///< change of x per step, 24.8
    std::int32_t vy;        ///< change of y per step, 24.8
    std::uint8_t active;    ///< 1 if the picture's pixel is not 0; inactive particles never move or show
};

/// The most particles, and so the most pixels of the picture.
constexpr int ParticleCount = 4756;
/// The particles; record k belongs to picture pixel (k mod width, k div width).
extern Particle Particles[ParticleCount];

/// Gives each pixel of picture its particle: a random start on the 320 x 200 screen (two
/// nextRandom draws a pixel, random.h) and the speed that brings it home in 128 steps. Fills
/// the first width x height records and leaves the rest as they are.
/// @return 0, or errParticlePictureTooLarge for a picture wider than 218, taller than 50 or of
///         more than 4756 pixels (the draws are not clipped, so it must land on the screen).
[[nodiscard]] ErrorCode particlesInit(const Picture* picture);
/// Moves every active particle one step. The picture is complete after 128 steps; further
/// steps carry the particles on, off the screen, where particlesDraw does not clip.
void particlesStep();
/// Plots every active particle into backBuffer in colour 255 (a 320 x 200 mode).
void particlesDraw();

}  // namespace tolvin
