// SPDX-License-Identifier: MIT
// The scene objects against the paths the timeline moves them along: what must stay inside
// the frame does, the gyroscope's rotor rests in its stand at every turn, and the gimbal
// shows depth while it waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "driver/catalogue.h"
#include "driver/scene_motion.h"
#include "effects/particles.h"
#include "effects/tables.h"
#include "engine3d/math3d.h"
#include "tools/compose/cue_sheet.h"
#include "tools/databuild/art.h"
#include "tools/databuild/mesh.h"
#include "tools/databuild/scene_objects.h"

using namespace tolvin;

namespace {

using databuild::Mesh;
using databuild::V3;

// A slot's mesh at the size start-up gives it: scaled so that its farthest vertex lies at
// the catalogue's size. Only the vertices that faces use are kept: those are what is drawn.
std::vector<Vec3> drawnAtSize(ObjectSlot slot) {
    const Mesh mesh = databuild::sceneObject(slot);
    double farthest = 0;
    for (const V3& p : mesh.positions) farthest = std::max(farthest, databuild::length(p));
    const double scale = objectSetup[slot].size / farthest;
    std::vector<bool> used(mesh.positions.size(), false);
    for (const databuild::Face& f : mesh.faces)
        for (int k : f.v) used[static_cast<std::size_t>(k)] = true;
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        if (used[i]) out.push_back({mesh.positions[i].x * scale, mesh.positions[i].y * scale, mesh.positions[i].z * scale});
    return out;
}

// View-space points of an object at the given angles and position (y up, as the scenes give
// it), with the camera at the origin looking along z.
std::vector<Vec3> placedInView(const std::vector<Vec3>& points, int ax, int ay, int az, Vec3 position) {
    Matrix4 m;
    matRotation(&m, static_cast<Angle8>(ax & 255), static_cast<Angle8>(ay & 255), static_cast<Angle8>(az & 255));
    m.m[3][0] = position.x;
    m.m[3][1] = -position.y;
    m.m[3][2] = position.z;
    std::vector<Vec3> out(points.size());
    transformPoints(&m, points.data(), out.data(), static_cast<int>(points.size()));
    return out;
}

struct Extent {
    double left = std::numeric_limits<double>::max(), top = left;
    double right = -left, bottom = -left;
};

Extent onScreen(const std::vector<Vec3>& view) {
    Extent e;
    for (const Vec3& p : view) {
        const double x = 160 + p.x * focalLength / p.z, y = 100 + p.y * focalLength / p.z;
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    }
    return e;
}

class SceneFraming : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildAngleTables(); }
};

// The first scene's knot flies away from its start until the song's first mark (about 58
// units in front of the viewer) and from the second mark turns on its x and y angles. It may
// brush the top edge at a few turns, never at most of them.
TEST_F(SceneFraming, FirstKnotClearsTheTopEdgeAtMostTurns) {
    const std::vector<Vec3> knot = drawnAtSize(openingKnotObject);
    const ObjectSetup& setup = objectSetup[openingKnotObject];
    // One step a tick up to the tick in which the first mark arrives.
    const int ticksFlown = static_cast<int>(compose::markCueSheet[0].seconds * 100);
    const Vec3 resting{firstKnotStart.x, firstKnotStart.y, firstKnotStart.z + firstKnotFlightStep * ticksFlown};
    ASSERT_GT(resting.z, 50) << "the knot must fly well away before it turns";
    int touching = 0, poses = 0;
    for (int tick = 0; tick < 1024; ++tick, ++poses) {
        const int x = (setup.angleX * 256 + firstKnotTurnStep * tick) >> 8;
        const int y = (setup.angleY * 256 + firstKnotTurnStep * tick) >> 8;
        const Extent e = onScreen(placedInView(knot, x, y, 0, resting));
        if (e.top < 0) ++touching;
        ASSERT_GE(e.left, 0) << "tick " << tick;
        ASSERT_LT(e.right, 320) << "tick " << tick;
    }
    EXPECT_LE(touching, poses / 10) << touching << " of " << poses << " turns reach above the top edge";
}

// The tunnel's second visitor (slot 13) waits at the tunnel's resting depth on its axis, its
// x angle growing and its z angle falling by one a tick: it stays whole inside the frame.
TEST_F(SceneFraming, TunnelKnotStaysInsideTheFrameWhileItWaits) {
    const std::vector<Vec3> knot = drawnAtSize(tunnelKnotObject);
    const ObjectSetup& setup = objectSetup[tunnelKnotObject];
    for (int tick = 0; tick < 256; ++tick) {
        const Extent e = onScreen(placedInView(knot, setup.angleX + tick, setup.angleY, setup.angleZ - tick,
                                               {setup.x, setup.y, tunnelRestDepth}));
        ASSERT_GE(e.top, 0) << "tick " << tick;
        ASSERT_LT(e.bottom, 200) << "tick " << tick;
        ASSERT_GE(e.left, 0) << "tick " << tick;
        ASSERT_LT(e.right, 320) << "tick " << tick;
    }
}

// The spinning-objects scene turns the stand (slot 0) and the rotor (slot 1) about the
// upright axis at one rate (gyroscopeTurnStep), the rotor as far ahead as it was set up, and
// spins the rotor about its x axis. At every turn and spin both stay below the top edge, and
// the rotor's axle ends rest in the stand: each lies within a bearing's reach of the stand's
// surface.
TEST_F(SceneFraming, GyroscopeStaysBelowTheTopAndRestsInItsStand) {
    const std::vector<Vec3> stand = drawnAtSize(gyroscopeStandObject), rotor = drawnAtSize(gyroscopeRotorObject);
    const ObjectSetup& standSetup = objectSetup[gyroscopeStandObject];
    const ObjectSetup& rotorSetup = objectSetup[gyroscopeRotorObject];
    const Vec3 standAt{standSetup.x, standSetup.y, standSetup.z};
    const Vec3 rotorAt{rotorSetup.x, rotorSetup.y, rotorSetup.z};
    const int ahead = rotorSetup.angleY - standSetup.angleY;
    // The axle's ends: the rotor's two farthest points, one on each side.
    std::vector<Vec3> ends;
    {
        std::vector<Vec3> sorted = rotor;
        std::sort(sorted.begin(), sorted.end(), [](const Vec3& a, const Vec3& b) { return length3(a) > length3(b); });
        ends.push_back(sorted[0]);
        for (const Vec3& p : sorted)
            if (dot3(p, sorted[0]) < 0) {
                ends.push_back(p);
                break;
            }
        ASSERT_EQ(ends.size(), 2u);
    }
    for (int turn = 0; turn < 256; turn += 4) {
        const std::vector<Vec3> standView = placedInView(stand, standSetup.angleX, turn, standSetup.angleZ, standAt);
        EXPECT_GE(onScreen(standView).top, 0) << "turn " << turn;
        for (int spin = 0; spin < 256; spin += 16) {
            EXPECT_GE(onScreen(placedInView(rotor, spin, turn + ahead, rotorSetup.angleZ, rotorAt)).top, 0)
                << "turn " << turn << " spin " << spin;
            for (const Vec3& end : placedInView(ends, spin, turn + ahead, rotorSetup.angleZ, rotorAt)) {
                double nearest = std::numeric_limits<double>::max();
                for (const Vec3& p : standView) {
                    const Vec3 d{p.x - end.x, p.y - end.y, p.z - end.z};
                    nearest = std::min(nearest, length3(d));
                }
                EXPECT_LT(nearest, 3.0) << "turn " << turn << " spin " << spin;
            }
        }
    }
}

// The gimbal (slot 12) hangs still at its set-up angles through the scene in which it sinks
// into view: face-on, its upright band would be a plain circle. It stands at an angle, so
// the whole object is clearly narrower than it is tall, where a face-on band would make it
// as wide as tall.
TEST_F(SceneFraming, GimbalAtRestIsNotFaceOn) {
    const Extent e = onScreen(placedInView(drawnAtSize(gimbalObject), 64, 128, 0, {0, 0, 40}));
    EXPECT_LT(e.right - e.left, 0.9 * (e.bottom - e.top));
}

// The first scene's particles land where the particle code puts the plate's pixels, 128 steps
// after the song's third mark, and the plate stands until the fifth. Through all the turns the
// knot makes in that time (from the second mark on, placed as in the first knot's test), the
// plate stays whole below it: no turn reaches down into its rows.
TEST_F(SceneFraming, ParticlePlateLandsBelowTheTurningKnot) {
    const databuild::IndexedImage plate = databuild::particlePlate(0);
    std::vector<std::uint8_t> pixels = plate.pixels;
    Picture picture{plate.width, plate.height, pixels.data()};
    ASSERT_EQ(particlesInit(&picture), 0);
    for (int step = 0; step < 128; ++step) particlesStep();
    int plateTop = 200, landed = 0;
    for (const Particle& p : Particles) {
        if (!p.active) continue;
        plateTop = std::min(plateTop, p.y >> 8);
        ++landed;
    }
    ASSERT_GT(landed, 0);
    EXPECT_GT(landed, ParticleCount / 2) << "the plate is most of what the particle code takes";

    const auto cueTick = [](int syncValue) {
        for (const compose::Cue& c : compose::markCueSheet)
            if (c.syncValue == syncValue) return static_cast<int>(c.seconds * 100);
        return -1;
    };
    const int turnStarts = cueTick(2), plateWhole = cueTick(3) + 128, plateLeaves = cueTick(5);
    ASSERT_GT(plateWhole, turnStarts);
    ASSERT_GT(plateLeaves, plateWhole);
    const std::vector<Vec3> knot = drawnAtSize(openingKnotObject);
    for (int tick = plateWhole - turnStarts; tick <= plateLeaves - turnStarts; ++tick) {
        const int x = (64 * 256 + 192 * tick) >> 8, y = (192 * tick) >> 8;
        const Extent e = onScreen(placedInView(knot, x, y, 0, {0, 10, 58}));
        ASSERT_LT(e.bottom, plateTop) << "tick " << tick;
    }
}

}  // namespace
