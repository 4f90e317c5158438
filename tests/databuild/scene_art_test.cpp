// SPDX-License-Identifier: MIT
// Rules the pictures and objects of the builder keep for the scenes that show them: what each
// scene's fixed motion does to them, worked out from the data and the timeline's own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "engine3d/engine.h"
#include "gfxlib/video.h"
#include "tools/compose/cue_sheet.h"
#include "tools/databuild/art.h"
#include "tools/databuild/mesh.h"
#include "tools/databuild/scene_objects.h"
#include "tests/databuild/scratch_file.h"
#include "tests/engine3d/screen_geometry.h"

using namespace tolvin;

using namespace compose;

namespace {

using namespace databuild;

// One object of the data in slot 0 of a fresh engine, sized, turned and placed as start-up
// leaves its slot, drawn flat in colour 1 over a screen of 0.
class SceneObjectRun : public ::testing::Test {
protected:
    void TearDown() override {
        engineRelease();
        backBuffer = nullptr;
    }

    void load(ObjectSlot slot) {
        const Mesh mesh = sceneObject(slot);
        ScratchFile chunk(writeKob(mesh, kobLength(mesh)));
        ASSERT_EQ(engineInit(1, 3100, 1), 0);
        ASSERT_EQ(loadObject(chunk.path.c_str(), 0, 0), 0);
        const ObjectSetup& s = objectSetup[slot];
        if (s.size > 0) setObjectSize(0, s.size);
        setObjectPosition(0, s.x, s.y, s.z);
        setObjectAngles(0, s.angleX, s.angleY, s.angleZ);
        setRenderType(0, 1);
        setShading(0, 1, 0, 64);
        setPolygonColor(0, 1);
        // Faces whose corners all lie on the bounding sphere are the stars behind: colour 2.
        SceneObject& o = objectTable[0];
        for (int p = 0; p < o.polygonCount; ++p) {
            bool onSphere = true;
            for (int k : o.polygons[p].vertexIndex) onSphere = onSphere && length3(o.vertices[k]) > o.boundingRadius * 0.98;
            if (onSphere) o.polygons[p].color = 2;
        }
        setObjectFlags(0, 8, 1);
        screen.assign(64000, 0);
        kob::useMode13hGeometry(screen.data());
        focalLength = 256;
        cameraInit(&camera);
        setLight(0, -30, 0, 0, 0, 0, 50);
    }

    // Draws the frame and tells how much of the screen the object covers and whether it
    // touches the screen's edge.
    struct Look {
        double coverage;
        bool cut;
    };
    Look draw() {
        std::fill(screen.begin(), screen.end(), 0);
        renderScene(&camera);
        const long covered = std::count(screen.begin(), screen.end(), 1);
        bool cut = false;
        for (int x = 0; x < 320 && !cut; ++x) cut = screen[x] == 1 || screen[199 * 320 + x] == 1;
        for (int y = 0; y < 200 && !cut; ++y) cut = screen[y * 320] == 1 || screen[y * 320 + 319] == 1;
        return {covered / 64000.0, cut};
    }

    Camera camera{};
    std::vector<std::uint8_t> screen;
};

double cueSeconds(int syncValue) {
    for (const Cue& c : markCueSheet)
        if (c.syncValue == syncValue) return c.seconds;
    return -1;
}

// The sliding scene: the ship comes in from x 50 at 0.1 a tick, turning half an angle unit a
// tick, waits at the centre and leaves at 0.1 a tick once the song's mark 96 has come, until
// its x is -40. The scene starts where the cue sheet has it on the recorder's clock.
TEST_F(SceneObjectRun, ShipFillsTheSlidingSceneWhileWholeOnScreen) {
    load(slidingShipObject);
    const double firstTick = std::round(sceneCueSeconds("scene 13") * 100);
    ASSERT_GT(firstTick, 0);
    const double leaveTick = std::floor(cueSeconds(96) * 100);
    ASSERT_GT(leaveTick, firstTick + 500) << "the ship leaves after it has reached the centre";
    SceneObject& ship = objectTable[0];
    std::int32_t turn = ship.angleY * 256;
    int ticks = 0, whole = 0, seenFrom = -1;
    double coverage = 0, wholeCoverage = 0;
    for (double tick = firstTick; ship.posX > -40; ++tick, ++ticks) {
        const Look look = draw();
        coverage += look.coverage;
        whole += look.coverage > 0 && !look.cut;
        if (look.coverage > 0 && !look.cut) wholeCoverage += look.coverage;
        if (seenFrom < 0 && look.coverage > 0.01) seenFrom = ticks;
        if (ship.posX > 0) ship.posX -= 0.1;
        turn += 128;
        if (tick >= leaveTick) ship.posX -= 0.1;
        ship.angleY = static_cast<Angle8>(turn >> 8);
    }
    std::printf("ticks %d, coverage %.3f, whole %.3f (coverage then %.3f), first seen after %d ticks\n", ticks,
                coverage / ticks, static_cast<double>(whole) / ticks, wholeCoverage / std::max(1, whole), seenFrom);
    EXPECT_GT(static_cast<double>(whole) / ticks, 0.5) << "whole on screen for most of the scene";
    // A fighter's swept wings and slender fuselage fill less of their circle than a diamond:
    // about an eighth of the screen while whole, an eleventh over the scene.
    EXPECT_GT(wholeCoverage / std::max(1, whole), 0.11) << "the ship fills a good part of the screen while whole";
    EXPECT_GT(coverage / ticks, 0.085) << "over the whole scene the ship keeps a large part of the screen";
    EXPECT_LT(seenFrom, 100) << "the ship is in view within a second";
}

// Outside the picture of the turning and wobbling scenes both effects show colour 0: the
// picture's outer pixels are that colour, so that its edges are never seen.
TEST(PoolPicture, FadesIntoColourZeroAtEveryEdge) {
    const IndexedImage picture = quantise(poolPicture(), 1);
    const ScenePalettes palettes = makeScenePalettes();
    auto brightness = [&](int index) {
        const std::uint8_t* c = palettes.sunset.rgb + index * 3;
        return 3 * c[0] + 6 * c[1] + c[2];
    };
    long inner = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            const int p = picture.pixels[y * 320 + x];
            if (edge < 4) {
                EXPECT_EQ(p, 0) << x << ", " << y;
            }
            // Within the wobble's reach nothing is much brighter than colour 0 and the sky.
            if (edge < 10) {
                EXPECT_LT(brightness(p), brightness(0) + 120) << x << ", " << y;
            }
            if (edge >= 25) inner += p == 0;
        }
    EXPECT_LT(inner, 64000 / 10) << "colour 0 belongs to the edges";
    EXPECT_LT(brightness(0), 60) << "the silhouette of the wobble scene is drawn in colour 0";
}

// The wobble squeezes some columns and rows of the pool floor to four tenths of their width
// and drops others: at every phase it shows, each of the floor's straight lines (grout, lane
// stripes) keeps at least one column or row on the screen, so none flickers out as it bends.
TEST(PoolPicture, EveryLineKeepsToTheScreenUnderTheWobble) {
    const IndexedImage picture = quantise(poolPicture(), 1);
    const auto onLine = [](int p) {
        return (p >= sunset::grout.first && p < sunset::grout.first + sunset::grout.count) ||
               (p >= sunset::lane.first && p < sunset::lane.first + sunset::lane.count);
    };
    // A column is a line where a third of its rows are grout or stripe, a row where a third
    // of its columns are; neighbouring ones make one line.
    const auto lines = [&](int count, int across, auto at) {
        std::vector<int> id(static_cast<std::size_t>(count) + 1, 0);   // id[i + 1] for line i
        int lineCount = 0;
        for (int i = 0; i < count; ++i) {
            int hits = 0;
            for (int j = 0; j < across; ++j) hits += onLine(at(i, j));
            if (hits * 3 > across) id[i + 1u] = id[i] > 0 ? lineCount : ++lineCount;
        }
        id.erase(id.begin());
        return std::pair{id, lineCount};
    };
    const auto [columnLine, columnLines] = lines(320, 200, [&](int x, int y) { return picture.pixels[y * 320 + x]; });
    const auto [rowLine, rowLines] = lines(200, 320, [&](int y, int x) { return picture.pixels[y * 320 + x]; });
    ASSERT_GE(columnLines, 5);
    ASSERT_GE(rowLines, 4);

    buildWobbleTable();
    std::vector<std::uint8_t> screen(64000), probe(64000);
    kob::useMode13hGeometry(screen.data());
    // Probes that name each pixel's line: 255 off the lines.
    const auto shown = [&](const std::vector<int>& line, bool columns, int phase) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int l = line[static_cast<std::size_t>(columns ? x : y)];
                probe[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(l > 0 ? l : 255);
            }
        std::fill(screen.begin(), screen.end(), 0);
        wobbleDraw(probe.data(), columns ? phase : 0, columns ? 0 : phase);
        std::vector<bool> seen(256, false);
        for (int i = 0; i < (columns ? 320 : 200); ++i)
            seen[columns ? screen[100 * 320 + i] : screen[i * 320 + 160]] = true;
        return seen;
    };
    for (int phase = 0; phase < 256; ++phase) {
        const std::vector<bool> columnsSeen = shown(columnLine, true, phase);
        const std::vector<bool> rowsSeen = shown(rowLine, false, phase);
        for (int l = 1; l <= columnLines; ++l) EXPECT_TRUE(columnsSeen[l]) << "column line " << l << ", phase " << phase;
        for (int l = 1; l <= rowLines; ++l) EXPECT_TRUE(rowsSeen[l]) << "row line " << l << ", phase " << phase;
    }
    backBuffer = nullptr;
}

// The wobble stretches the shade along the pool's walls as much as it stretches the floor: at
// every pair of phases the scene passes through (the x phase moves two steps a tick, the y
// phase one), the lit floor still fills half the screen or more, and the walls' shade and the
// wobble's margin never take the larger part of it.
TEST(PoolPicture, FloorFillsHalfTheScreenThroughoutTheWobble) {
    const IndexedImage picture = quantise(poolPicture(), 1);
    const std::uint8_t shade = picture.pixels[100 * 320 + 8];   // beside the end wall
    ASSERT_NE(shade, 0);
    const auto isFloor = [&](int p) {
        return p != 0 && p != shade && p >= sunset::tile.first &&
               p < std::max({sunset::tile.first + sunset::tile.count, sunset::grout.first + sunset::grout.count,
                             sunset::lane.first + sunset::lane.count});
    };
    buildWobbleTable();
    std::vector<std::uint8_t> screen(64000);
    kob::useMode13hGeometry(screen.data());
    double least = 1, sum = 0;
    for (int tick = 0; tick < 256; ++tick) {
        std::fill(screen.begin(), screen.end(), 0);
        wobbleDraw(picture.pixels.data(), 2 * tick, tick);
        const auto floor = std::count_if(screen.begin(), screen.end(), isFloor);
        const double share = static_cast<double>(floor) / 64000;
        least = std::min(least, share);
        sum += share;
    }
    std::printf("lit floor: %.1f %% of the screen on average, %.1f %% at least\n", 100 * sum / 256, 100 * least);
    EXPECT_GE(least, 0.5);
    backBuffer = nullptr;
}

// The radial tunnel opens on two retraces of a cleared screen: colour 0 is kept for them, no
// texel of its texture uses it.
TEST(PlasmaTexture, LeavesColourZeroToTheCut) {
    for (int step : {1, 3, 6}) {
        const IndexedImage plasma = quantise(databuild::plasmaTexture(), step);
        EXPECT_EQ(std::count(plasma.pixels.begin(), plasma.pixels.end(), 0), 0) << "step " << step;
    }
}

}  // namespace
