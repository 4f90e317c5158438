// SPDX-License-Identifier: MIT
// Where the scenes put their objects and how fast they move them, beyond the objects' set-up
// (objectSetup in catalogue.h): named here so that the framing checks read the values the
// scenes use.
#pragma once

#include <cstdint>

#include "engine3d/math3d.h"

// Scene 1: the knot starts just behind the viewer, above the centre, and flies away by a fixed
// step a tick until the song's first mark; from the second mark on it turns on its x and y
// angles by an 8.8 step a tick.
constexpr tolvin::Vec3 firstKnotStart{0, 10, -6};
constexpr double firstKnotFlightStep = 0.435;
constexpr std::int32_t firstKnotTurnStep = 192;

// Scene 3: the gyroscope's stand and rotor turn about the upright axis by
// one 8.8 step a tick, so the rotor stays as far ahead of the stand as it was set up; the
// rotor spins about its own x axis as well.
constexpr std::int32_t gyroscopeTurnStep = 170;
constexpr std::int32_t rotorSpinStep = 256;

// Scene 6: each visitor of the tunnel flies in to rest at one depth, then on out past the
// viewer.
constexpr double tunnelRestDepth = 46;
constexpr double tunnelExitDepth = -15;
