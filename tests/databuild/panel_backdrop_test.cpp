// SPDX-License-Identifier: MIT
// The text panel's backdrop as data.dat holds it, turned as the scene turns it: a star that
// stands whole in front of its sky, around the lens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "engine3d/engine.h"
#include "gfxlib/video.h"
#include "tests/engine3d/screen_geometry.h"
#include "tools/databuild/backdrop.h"
#include "tools/databuild/lens.h"

using namespace tolvin;

namespace {

using namespace databuild;

constexpr ObjectSlot backdropSlot = panelBackdropObject;

// At every turn of the scene (a step up about x and down about y each tick), no face of the sky
// is drawn over the star, and the star shows around the lens: at least a tenth of the screen
// outside the lens's outline, never more than two thirds of it.
TEST(PanelBackdrop, StarStandsWholeInFrontOfItsSkyAroundTheLens) {
    std::vector<std::uint8_t> screen(64000), texture(65536, 2);
    // Star patches 1, sky 2.
    for (int t = 0; t < starToneCount(); ++t) {
        const PatchSquare s = starPatch(t);
        for (int v = s.v; v < s.v + patchSize; ++v)
            for (int u = s.u; u < s.u + patchSize; ++u) texture[v * 256 + u] = 1;
    }
    int entry = -1;
    for (int e = 0; e < objectEntryCount; ++e)
        if (objectCatalogue[e].slot == backdropSlot) entry = e;
    ASSERT_GE(entry, 0);
    ASSERT_EQ(engineInit(1, 3100, 1), 0);
    const std::string data = std::string(TOLVIN_BUILD_DIR) + "/data.dat";
    ASSERT_EQ(loadObject(data.c_str(), 0, objectCatalogue[entry].offset), 0);
    kob::useMode13hGeometry(screen.data());
    focalLength = static_cast<std::int32_t>(lensFocalLength);
    const ObjectSetup& setup = objectSetup[backdropSlot];
    setObjectSize(0, setup.size);
    setObjectPosition(0, 0, 0, backdropDepth);
    setRenderType(0, setup.renderType);
    setShading(0, 1, 0, 64);
    setTexture(0, texture.data());
    setObjectFlags(0, 8, 1);
    Camera camera{};
    cameraInit(&camera);
    // The star's faces come first; the sky's are those whose corners lie on the bounding sphere.
    SceneObject& o = objectTable[0];
    int starFaces = 0;
    for (int p = 0; p < o.polygonCount; ++p) {
        bool onSphere = true;
        for (int k : o.polygons[p].vertexIndex) onSphere = onSphere && length3(o.vertices[k]) > o.boundingRadius * 0.999;
        if (!onSphere) starFaces = p + 1;
    }
    ASSERT_GT(starFaces, 0);
    ASSERT_LT(starFaces, o.polygonCount);
    const std::int32_t allFaces = o.polygonCount;
    const double lensOutline = lensFocalLength * objectSetup[textPanelObject].size / std::sqrt(lensDepth * lensDepth - objectSetup[textPanelObject].size * objectSetup[textPanelObject].size);
    long outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) outside += std::hypot(x - centerX + 0.5, y - centerY + 0.5) > lensOutline;
    for (int tick = 0; tick < 256; tick += 3) {
        o.angleX = static_cast<Angle8>(tick);
        o.angleY = static_cast<Angle8>(-tick);
        o.polygonCount = starFaces;
        std::fill(screen.begin(), screen.end(), 0);
        renderScene(&camera);
        const std::vector<std::uint8_t> alone = screen;
        o.polygonCount = allFaces;
        std::fill(screen.begin(), screen.end(), 0);
        renderScene(&camera);
        long hidden = 0, around = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int i = y * 320 + x;
                hidden += alone[i] == 1 && screen[i] != 1;
                around += screen[i] == 1 && std::hypot(x - centerX + 0.5, y - centerY + 0.5) > lensOutline;
            }
        EXPECT_EQ(hidden, 0) << "the sky covers the star at tick " << tick;
        EXPECT_GT(around * 10, outside) << "tick " << tick;
        EXPECT_LT(around * 3, outside * 2) << "tick " << tick;
    }
    engineRelease();
    backBuffer = nullptr;
}

}  // namespace
