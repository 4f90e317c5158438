// SPDX-License-Identifier: MIT
// The radial tunnel's star against the tunnel behind it, tick by tick through the scene's own
// steps, as data.dat draws both from the one texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "driver/scenes.h"
#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "engine3d/engine.h"
#include "gfxlib/readers.h"
#include "gfxlib/video.h"
#include "tools/compose/cue_sheet.h"
#include "tools/databuild/palettes.h"
#include "tests/engine3d/screen_geometry.h"

using namespace tolvin;

namespace {

constexpr ObjectSlot starSlot = radialStarObject;
constexpr int plasmaEntry = 14;
// Scene 7 runs until scene 8 begins, as the cue sheet has them on the recorder's clock.
constexpr int sceneTicks = static_cast<int>(
    (compose::sceneCueSeconds("scene 8") - compose::sceneCueSeconds("scene 7")) * 100 + 0.5);
static_assert(sceneTicks > 0);

int entryIndexOfSlot(ObjectSlot slot) {
    for (int i = 0; i < objectEntryCount; ++i)
        if (objectCatalogue[i].slot == slot) return i;
    return -1;
}

double colourDistance(const Palette& p, int a, int b) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = p.rgb[a * 3 + k] - p.rgb[b * 3 + k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

TEST(RadialStar, KeepsItsOwnColoursAndItsOutlineAgainstTheTunnel) {
    const std::string data = std::string(TOLVIN_BUILD_DIR) + "/data.dat";
    const PictureEntry& entry = pictureCatalogue[plasmaEntry - 1];
    Picture plasma;
    Palette palette;
    ASSERT_EQ(readPcx(data.c_str(), &plasma, &palette, entry.offset, entry.length), 0);
    // The star alone, in slot 0 of a fresh engine, set up as start-up sets up its own slot.
    ASSERT_EQ(engineInit(1, 3100, 1), 0);
    const int index = entryIndexOfSlot(starSlot);
    ASSERT_GE(index, 0);
    ASSERT_EQ(loadObject(data.c_str(), 0, objectCatalogue[index].offset), 0);
    const ObjectSetup& s = objectSetup[starSlot];
    setObjectSize(0, s.size);
    setObjectAngles(0, s.angleX, s.angleY, s.angleZ);
    setRenderType(0, s.renderType);
    setShading(0, 1, 0, 64);
    setTexture(0, plasma.pixels);
    setObjectFlags(0, 8, 1);
    setObjectPosition(0, 0, 0, -100);   // where the scene starts it
    std::vector<std::uint8_t> star(64000), tunnel(64000);
    std::vector<std::int32_t> radii(64000);
    buildTunnelTable(0, radii.data());
    CurrentTunnelTable = radii.data();
    Camera camera{};
    cameraInit(&camera);
    focalLength = 256;

    RadialTunnelScene scene;
    long starPixels = 0, strange = 0, edges = 0, clearEdges = 0;
    for (int tick = 0; tick < sceneTicks; ++tick) {
        if (tick % 5 == 0) {
            // The star alone over colour 0, which the texture never holds; then the tunnel.
            kob::useMode13hGeometry(star.data());
            std::fill(star.begin(), star.end(), 0);
            renderScene(&camera);
            tunnelDraw(&plasma, tunnel.data(), radialTunnelOffset(scene));
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int p = star[y * 320 + x];
                    if (p == 0) continue;
                    ++starPixels;
                    strange += p < databuild::radial::star.first || p >= databuild::radial::star.first + databuild::radial::star.count;
                    // Across the outline: the star's pixel against the tunnel's beside it.
                    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || nx >= 320 || ny < 0 || ny >= 200 || star[ny * 320 + nx] != 0) continue;
                        ++edges;
                        clearEdges += colourDistance(palette, p, tunnel[ny * 320 + nx]) >= 12;
                    }
                }
        }
        radialTunnelTick(&scene, &objectTable[0]);
    }
    engineRelease();
    backBuffer = nullptr;
    delete[] plasma.pixels;
    std::printf("star pixels %ld, of which outside its ramp %ld; outline pairs %ld, %.1f %% of them clear\n", starPixels,
                strange, edges, 100.0 * clearEdges / std::max(1L, edges));
    ASSERT_GT(starPixels, 0);
    EXPECT_EQ(strange, 0) << "the star shows a colour of the tunnel's";
    EXPECT_GT(clearEdges, edges * 9 / 10) << "the star's outline merges with the tunnel";
}

}  // namespace
