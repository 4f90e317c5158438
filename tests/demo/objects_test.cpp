// SPDX-License-Identifier: MIT
// The 17 objects of data.dat through the engine's own loader and renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data_fixture.h"
#include "driver/finale_tables.h"
#include "driver/slots.h"
#include "effects/picture_effects.h"
#include "engine3d/engine.h"
#include "gfxlib/video.h"
#include "tools/compose/cue_sheet.h"

using namespace tolvin;

using namespace compose;

namespace {

// Each test gets all the catalogue's objects loaded into the engine's global tables and a 320 by
// 200 screen of one byte per pixel in memory. Tests of the geometry read objectTable directly;
// tests of the picture call setUp for every slot, show the objects they want, fill backBuffer,
// call renderScene and count pixel values.
class DataObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here or in the loads below keeps the test body from running, so no test
        // reads a half-loaded table. TearDown still runs.
        ASSERT_EQ(engineInit(objectSlotCount, 3100, 1), 0);
        for (const ObjectEntry& e : objectCatalogue) {
            ASSERT_EQ(loadObject(datafile::dataPath().c_str(), e.slot, e.offset), 0) << "slot " << e.slot;
        }
        // Sized before backBuffer takes its address: resizing the vector later could move the
        // bytes and leave the engine drawing into freed memory. Tests fill through backBuffer and
        // count through screen, which are the same 64000 bytes.
        screen.assign(64000, 0);
        backBuffer = screen.data();
        screenWidth = 320, screenHeight = 200, bytesPerLine = 320, screenSize = 64000;
        for (int y = 0; y < 200; ++y) rowOffset[y] = y * 320;
        // The clip limits are the last column and row that may be drawn, hence 319 and 199 rather
        // than 320 and 200.
        clipLeft = 0, clipTop = 0, clipRight = 319, clipBottom = 199, centerX = 160, centerY = 100;
        focalLength = 256;
        cameraInit(&camera);
        setLight(0, -30, 0, 0, 0, 0, 50);
    }
    void TearDown() override {
        engineRelease();
        // The screen vector dies with the fixture, while this pointer is global and would outlive
        // it.
        backBuffer = nullptr;
    }

    // As start-up leaves a slot: sized, placed, turned, drawn as the catalogue says, hidden.
    void setUp(int slot) {
        const ObjectSetup& s = objectSetup[slot];
        // An entry without a positive size keeps the size the object was loaded with.
        if (s.size > 0) setObjectSize(slot, s.size);
        setObjectPosition(slot, s.x, s.y, s.z);
        setObjectAngles(slot, s.angleX, s.angleY, s.angleZ);
        setRenderType(slot, s.renderType);
        setShading(slot, 1, 0, 64);
        // Only whether the catalogue names a texture matters here: -1 means none, and any other
        // number gets the same flat texture.
        setTexture(slot, s.texture == -1 ? nullptr : texture.data());
        // 247 is every bit of a byte except 8, the bit the tests pass when they want an object
        // drawn.
        setObjectFlags(slot, 247, 1);
    }

    // What a value means depends on how the test filled the screen: after a fill with 0, zeros are
    // untouched background; after a fill with 9, zeros are what was drawn.
    long countPixels(std::uint8_t value) const { return std::count(screen.begin(), screen.end(), value); }

    Camera camera{};
    std::vector<std::uint8_t> screen;
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(65536, 7);
};

// The room an entry has in the data file, taken as the distance to the next entry's offset, so the
// catalogue must be in file order. The last entry has no successor and gives -1, on which the
// caller skips the size check.
int chunkOf(int entry) {
    return entry + 1 < objectEntryCount ? objectCatalogue[entry + 1].offset - objectCatalogue[entry].offset : -1;
}

TEST_F(DataObjects, CountsFitTheirChunksAndNormalsAreUnit) {
    for (int i = 0; i < objectEntryCount; ++i) {
        const SceneObject& o = objectTable[objectCatalogue[i].slot];
        SCOPED_TRACE("slot " + std::to_string(objectCatalogue[i].slot));
        if (chunkOf(i) > 0) {
            // An object takes 8 bytes plus 24 for each vertex and each polygon: 100 vertices and
            // 200 polygons need 8 + 2400 + 4800 = 7208 bytes. A count read from a wrong offset
            // would soon overrun the chunk.
            EXPECT_LE(8 + 24 * o.vertexCount + 24 * o.polygonCount, chunkOf(i));
        }
        // With no polygons the normal check below would pass without testing anything.
        EXPECT_GT(o.polygonCount, 0);
        for (int v = 0; v < o.vertexCount; ++v) {
            EXPECT_NEAR(length3(o.vertexNormals[v]), 1.0, 1e-5);
        }
        for (int p = 0; p < o.polygonCount; ++p) {
            EXPECT_NEAR(length3(o.polygons[p].normal), 1.0, 1e-5);
        }
    }
}

// Three times the enclosed volume, by the face normals: positive when they point outwards.
double orientedVolume(const SceneObject& o) {
    // Each face adds its area times its plane's signed distance from the origin, three times the
    // volume of the pyramid between them. A cube of side 2 about the origin has 12 triangles of
    // area 2 at distance 1, giving 24, three times its volume of 8.
    double sum = 0;
    for (int p = 0; p < o.polygonCount; ++p) {
        const Polygon& f = o.polygons[p];
        const Vec3 a = o.vertices[f.vertexIndex[0]], b = o.vertices[f.vertexIndex[1]], c = o.vertices[f.vertexIndex[2]];
        const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vec3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        // The area is never negative, so the order of the corners has no effect and the sign comes
        // from the stored normal alone.
        const double area = length3(n) / 2;
        const Vec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        sum += area * dot3(f.normal, centre);
    }
    return sum;
}

TEST_F(DataObjects, ClosedObjectsFaceOutwardsAndTheDomeInwards) {
    for (ObjectSlot slot : {gyroscopeStandObject, gyroscopeRotorObject, tumblingStarObject, returningTorusObject,
                             textPanelObject, tunnelStarObject, radialStarObject, openingKnotObject, gimbalObject,
                             tunnelKnotObject, tunnelBrilliantObject, slidingShipObject}) {
        // For a closed surface the sum does not depend on where the origin lies, so an object need
        // not be centred on it.
        EXPECT_GT(orientedVolume(objectTable[slot]), 0) << "slot " << slot;
    }
    // The text panel's backdrop: seen from its centre, every face of its sky (the faces on its
    // bounding sphere) turns towards the viewer, and every face of the star inside turns out.
    const SceneObject& dome = objectTable[panelBackdropObject];
    int sky = 0;
    for (int p = 0; p < dome.polygonCount; ++p) {
        const Polygon& f = dome.polygons[p];
        bool onSphere = true;
        // All corners must lie on the sphere for a face to count as sky; the 0.1 percent margin
        // absorbs rounding.
        for (int k : f.vertexIndex) onSphere = onSphere && length3(dome.vertices[k]) > dome.boundingRadius * 0.999;
        const Vec3& a = dome.vertices[f.vertexIndex[0]];
        const Vec3& b = dome.vertices[f.vertexIndex[1]];
        const Vec3& c = dome.vertices[f.vertexIndex[2]];
        const Vec3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        if (onSphere) {
            ++sky;
            // Any point of the face's plane gives the same product, so one corner will do.
            // Negative means that the normal points back towards the origin.
            EXPECT_LT(dot3(f.normal, a), 0) << "face " << p;
        } else {
            EXPECT_GT(dot3(f.normal, centre), 0) << "face " << p;
        }
    }
    // Without a minimum, a dome with no face recognised as sky would pass the loop above.
    EXPECT_GE(sky, 20);
}

TEST_F(DataObjects, ObjectsShownTogetherStayWithinTheDrawList) {
    const std::vector<std::vector<ObjectSlot>> scenes = {
        {openingKnotObject}, {gyroscopeStandObject, gyroscopeRotorObject}, {silhouetteObject},
        {tumblingStarObject}, {returningTorusObject}, {tunnelStarObject}, {tunnelKnotObject},
        {tunnelBrilliantObject}, {radialStarObject}, {flightPlainObject, flightColonnadeObject, gimbalObject},
        {risingBandObject}, {panelBackdropObject, textPanelObject}, {slidingShipObject}};
    for (const auto& scene : scenes) {
        int total = 0;
        // Whole polygon counts are added, so the limit holds whichever way the objects face. It is
        // the 3100 given to engineInit in SetUp; change both together.
        for (ObjectSlot slot : scene) total += objectTable[slot].polygonCount;
        EXPECT_LT(total, 3100) << "scene with slot " << scene[0];
    }
}

TEST_F(DataObjects, SilhouetteCoversTheViewAsItStartsToFlyAway) {
    for (int slot = 0; slot < objectSlotCount; ++slot) setUp(slot);
    setObjectPosition(silhouetteObject, 0, 0, 6);
    setObjectFlags(silhouetteObject, 8, 1);
    // The silhouette is counted by its value 0, so the background has to be something else. It is
    // filled again before each render, or the larger outline drawn earlier would still be counted.
    std::memset(backBuffer, 9, 64000);
    renderScene(&camera);
    EXPECT_GT(countPixels(0), 64000 / 3);
    // A few seconds later the whole outline is in view, not a filled screen.
    setObjectPosition(silhouetteObject, 0, 0, 45);
    std::memset(backBuffer, 9, 64000);
    renderScene(&camera);
    EXPECT_GT(countPixels(0), 64000 / 20);
    EXPECT_LT(countPixels(0), 64000 / 2);
    // Far away it is still there, small.
    setObjectPosition(silhouetteObject, 0, 0, 300);
    std::memset(backBuffer, 9, 64000);
    renderScene(&camera);
    EXPECT_GT(countPixels(0), 50);
    EXPECT_LT(countPixels(0), 3000);
}

TEST_F(DataObjects, DomeFillsTheTextPanelSceneFromInside) {
    for (int slot = 0; slot < objectSlotCount; ++slot) setUp(slot);
    setObjectPosition(panelBackdropObject, 0, 0, 450);
    setObjectFlags(panelBackdropObject, 8, 1);
    // Steps of 37 give seven turns, 0 to 222, each seen from two camera depths.
    for (int turn = 0; turn < 256; turn += 37) {
        objectTable[panelBackdropObject].angleX = static_cast<Angle8>(turn);
        objectTable[panelBackdropObject].angleY = static_cast<Angle8>(256 - turn);
        for (double z : {0.0, 200.0}) {
            camera.posZ = z;
            std::memset(backBuffer, 0, 64000);
            renderScene(&camera);
            // The screen was cleared to 0, so a single pixel left at 0 is a gap in the dome.
            EXPECT_EQ(countPixels(0), 0) << "turn " << turn << ", camera at " << z;
        }
    }
}

TEST_F(DataObjects, ParticleNameAssemblesBelowTheTumblingKnot) {
    // The knot flies away until the opening's first mark and then tumbles in place while the
    // particles land with the picture's corner at (102, 150).
    for (int slot = 0; slot < objectSlotCount; ++slot) setUp(slot);
    // The knot recedes 0.435 a tick at 100 ticks a second: a mark at 10 seconds would put it at -6
    // + 435 = 429.
    const double depth = -6 + 0.435 * std::round(markCueSheet[0].seconds * 100);
    setObjectPosition(openingKnotObject, 0, 10, depth);
    setObjectFlags(openingKnotObject, 8, 1);
    int lowest = -1;
    for (int turn = 0; turn < 256; turn += 2) {
        setObjectAngles(openingKnotObject, static_cast<Angle8>(64 + turn), static_cast<Angle8>(turn), 0);
        std::memset(backBuffer, 0, 64000);
        renderScene(&camera);
        // Keeps the lowest row touched in any of the 128 turns, since the knot may reach furthest
        // down in only one of them.
        for (int y = 0; y < 200; ++y)
            if (std::any_of(screen.begin() + y * 320, screen.begin() + y * 320 + 320, [](std::uint8_t v) { return v != 0; }))
                lowest = std::max(lowest, y);
    }
    const Picture& name = datafile::pictures().entry(10).picture;
    int firstInk = -1;
    // Pixels are scanned row by row, so the first one that is not 0 lies in the topmost inked row:
    // in a picture 100 wide, pixel 250 is in row 2.
    for (int i = 0; i < name.width * name.height && firstInk < 0; ++i)
        if (name.pixels[i] != 0) firstInk = i / name.width;
    ASSERT_GE(firstInk, 0);
    EXPECT_GT(150 + firstInk, lowest) << "the knot covers the name";
    // The name takes the room the particles give it.
    EXPECT_GT(name.width * name.height, 4756 * 9 / 10);
}

TEST_F(DataObjects, PanelShowsItsLineWhicheverWayItTurns) {
    // Line 0 stamped into the panel's base, as the text-panel scene does it.
    const datafile::Pictures& read = datafile::pictures();
    // A copy, so that stamping the line leaves the shared picture as it was for other tests.
    std::vector<std::uint8_t> panelTexture(read.entry(8).picture.pixels, read.entry(8).picture.pixels + 65536);
    const TextLineRect& line = textLineRects[0];
    stampRect(&read.entry(6).picture, panelTexture.data(), line.x1, line.y1, line.x2, line.y2, line.dx, line.dy, 191);
    for (int slot = 0; slot < objectSlotCount; ++slot) setUp(slot);
    // Must follow the setUp loop, which gives textured slots the flat texture.
    setTexture(textPanelObject, panelTexture.data());
    setObjectPosition(textPanelObject, 0, 0, 60);
    setObjectFlags(textPanelObject, 8, 1);
    // The scene turns the panel about x and z at half a step a tick, in opposite senses.
    long fewest = 64000, most = 0;
    for (int turn = 0; turn < 256; turn += 16) {
        setObjectAngles(textPanelObject, static_cast<Angle8>(turn), 0, static_cast<Angle8>(256 - turn));
        std::memset(backBuffer, 0, 64000);
        renderScene(&camera);
        // 191 is the value handed to stampRect above, so this counts the visible text.
        const long text = countPixels(191);
        EXPECT_GT(text, 400) << "turn " << turn;
        EXPECT_GT(countPixels(0), 64000 / 2) << "the panel floats in front, it does not fill the view";
        fewest = std::min(fewest, text), most = std::max(most, text);
    }
    // No turn shows the line edge-on: the thinnest view keeps half the text of the widest.
    EXPECT_GT(fewest * 2, most);
}

TEST_F(DataObjects, CameraFlightSeesTheSceneryFromEveryKey) {
    for (int slot = 0; slot < objectSlotCount; ++slot) setUp(slot);
    setObjectFlags(flightPlainObject, 8, 1);
    setObjectFlags(flightColonnadeObject, 8, 1);
    // Positions and turns along the flight (y up), and the fly-in of the next scene.
    const double keys[][4] = {{0, 5, -10, 0}, {0, 5, 37, 0}, {0, 5, 61, -51}, {0, 5, 80, -128},
                              {15, 3, 40, -118}, {10, 4, 53, -178}, {-15, 5, 43, -128}, {2, 8, 37, 0}, {2, 2.2, 117, 0}};
    for (const auto& k : keys) {
        setCameraPosition(&camera, k[0], k[1], k[2]);
        // Masking brings negative turns into 0 to 255: -51 becomes 205 and -178 becomes 78.
        setCameraAngles(&camera, 0, static_cast<Angle8>(static_cast<int>(k[3]) & 255), 0);
        std::memset(backBuffer, 0, 64000);
        renderScene(&camera);
        EXPECT_LE(drawCount, 3100);
        // More than 12800 pixels must be drawn, so a key that looks away from the scenery fails.
        EXPECT_GT(64000 - countPixels(0), 64000 / 5) << "camera at " << k[0] << ", " << k[1] << ", " << k[2];
    }
}

}  // namespace
