// SPDX-License-Identifier: MIT
#include "effects/particles.h"

#include "effects/random.h"
#include "gfxlib/errors.h"
#include "gfxlib/video.h"

namespace tolvin {

Particle Particles[ParticleCount];

namespace {
// The picture's top-left corner on screen.
constexpr std::int32_t targetLeft = 102;
constexpr std::int32_t targetTop = 150;
constexpr std::int32_t maxWidth = 320 - targetLeft;
constexpr std::int32_t maxHeight = 200 - targetTop;
}  // namespace

ErrorCode particlesInit(const Picture* picture) {
    if (picture == nullptr || picture->pixels == nullptr || picture->width <= 0 || picture->height <= 0 ||
        picture->width > maxWidth || picture->height > maxHeight ||
        picture->width * picture->height > ParticleCount) {
        return errParticlePictureTooLarge;
    }
    int k = 0;
    for (std::int32_t i = 0; i < picture->height; ++i) {
        for (std::int32_t j = 0; j < picture->width; ++j, ++k) {
            const std::int32_t rx = nextRandom() % 320;
            const std::int32_t ry = nextRandom() % 200;
            Particle& particle = Particles[k];
            particle.x = rx * 256;
            particle.vx = ((targetLeft + j) * 256 - particle.x) >> 7;
            particle.y = ry * 256;
            particle.vy = ((targetTop + i) * 256 - particle.y) >> 7;
            particle.active = picture->pixels[k] != 0 ? 1 : 0;
        }
    }
    // The records after the picture's are left as they are: zero, and so inactive, from the
    // program's start.
    return 0;
}

void particlesStep() {
    for (Particle& particle : Particles) {
        if (!particle.active) continue;
        // Wrapping sums: a caller that steps on for millions of ticks gets no overflow.
        particle.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(particle.x) + static_cast<std::uint32_t>(particle.vx));
        particle.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(particle.y) + static_cast<std::uint32_t>(particle.vy));
    }
}

void particlesDraw() {
    for (const Particle& particle : Particles) {
        if (!particle.active) continue;
        const std::int32_t column = particle.x >> 8;
        const std::int32_t row = particle.y >> 8;
        // Within the 128 steps every particle is on screen; one stepped further is not drawn.
        if (static_cast<std::uint32_t>(column) >= 320u || static_cast<std::uint32_t>(row) >= 200u) continue;
        backBuffer[row * 320 + column] = 255;
    }
}

}  // namespace tolvin
