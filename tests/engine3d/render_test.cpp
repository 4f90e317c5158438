// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine_fixture.h"
#include "gfxlib/drawing_threads.h"

using namespace tolvin;

namespace {

// One triangle facing the viewer (normal toward -z), 20 units wide, in the plane z = 0.
kob::Model facingTriangle(Vec3 vertexNormal = {0, 0, -1}) {
    kob::Model m;
    m.vertices = {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
    m.vertexNormals = {vertexNormal, vertexNormal, vertexNormal};
    m.triangles = {{0, 1, 2, {0, 0, -1}, {0, 0, 0, 0, 0, 0}}};
    return m;
}

// Adds a triangle of its own facing -z: corners at (x, y, z), (x + size, y, z + dz) and
// (x, y + size, z + 2 dz).
void addLooseTriangle(kob::Model* model, double x, double y, double z, double size, double dz) {
    const auto first = static_cast<std::uint16_t>(model->vertices.size());
    model->vertices.push_back({x, y, z});
    model->vertices.push_back({x + size, y, z + dz});
    model->vertices.push_back({x, y + size, z + 2 * dz});
    model->triangles.push_back({first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                                {0, 0, -1}, {}});
}

class Render : public kob::EngineTest {
protected:
    void show(std::int32_t slot, double z, std::uint8_t flags = objectShown) {
        setObjectPosition(slot, 0, 0, z);
        setObjectFlags(slot, flags, 1);
    }
};

TEST_F(Render, NearSideOfTheBoundingSphereDecidesTheRange) {
    kob::Model model;   // radius exactly 2
    model.vertices = {{0, 0, 2}, {0, 2, 0}, {2, 0, 0}, {0, 0, -2}};
    model.triangles = {{0, 1, 2, {0, 0, -1}, {}}, {1, 2, 3, {0, 0, -1}, {}}};
    ASSERT_EQ(load(model, 0), 0);
    ASSERT_EQ(objectTable[0].boundingRadius, 2.0);
    struct Case {
        double z;
        std::uint8_t bits;
    } cases[] = {
        {5.0, objectInRange},         // near side at exactly 3.0
        {1002.0, objectInRange},      // at exactly 1000.0
        {1002.5, 0},                  // beyond: neither bit, not drawn
        {4.9, objectCrossesNear},
        {-50.0, objectCrossesNear},   // behind the viewer
        {NAN, 0},
    };
    for (bool shown : {true, false}) {
        for (const Case& c : cases) {
            show(0, c.z, shown ? objectShown | objectTwoSided : objectTwoSided);
            renderScene(&camera);
            // Hidden objects are classified too.
            EXPECT_EQ(objectTable[0].flags & (objectInRange | objectCrossesNear), c.bits) << c.z;
            const int expected = c.bits == objectInRange && shown ? 2 : c.bits == 0 ? 0 : drawCount;
            EXPECT_EQ(drawCount, expected) << c.z;
        }
    }
}

TEST_F(Render, PolygonsReachingIntoTheNearZoneAreDropped) {
    kob::Model model;
    model.vertices = {{-1, -1, 2.9}, {1, -1, 5}, {0, 1, 5}, {-1, -1, 3}, {1, -1, 3}, {0, 1, 4}};
    model.triangles = {{0, 1, 2, {0, 0, -1}, {}}, {3, 4, 5, {0, 0, -1}, {}}};
    ASSERT_EQ(load(model, 0), 0);
    show(0, 0, objectShown | objectTwoSided);
    renderScene(&camera);
    ASSERT_TRUE(objectTable[0].flags & objectCrossesNear);
    ASSERT_EQ(drawCount, 1);
    EXPECT_EQ(DrawList[0].vertexIndex[0], 3);   // all its vertices at 3.0 or more
    EXPECT_NEAR(DrawList[0].depth, 10.0, 1e-6);
}

TEST_F(Render, BackFacesAreCulledUnlessTwoSided) {
    ASSERT_EQ(load(kob::cube(10), 0), 0);
    struct Case {
        Angle8 ay;
        std::uint8_t flags;
        int drawn;
    } cases[] = {
        {0, objectShown, 2},     // only the front face; the sides are edge-on and dropped
        {128, objectShown, 2},   // turned round: the back face is in front
        {20, objectShown, 4},    // front and one side
        {0, objectShown | objectTwoSided, 12},
        {0, objectInRange, 0},   // not shown
    };
    for (const Case& c : cases) {
        setObjectAngles(0, 0, c.ay, 0);
        show(0, 100, c.flags);
        renderScene(&camera);
        EXPECT_EQ(drawCount, c.drawn) << int(c.ay) << " " << int(c.flags);
        for (int i = 0; i < drawCount; ++i) EXPECT_EQ(DrawList[i].objectIndex, 0);
    }
}

TEST_F(Render, FlatLightingFollowsTheLightAndTheSides) {
    start(2, 16, 2);
    struct Case {
        Vec3 faceNormal;
        Vec3 light0, light1;
        std::uint8_t flags, base, range;
        std::uint8_t colour;
    } cases[] = {
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 0}, objectShown, 0, 64, 63},    // light against the face
        {{0, 0, -1}, {0, 0, -1}, {0, 0, 0}, objectShown, 0, 64, 0},    // light along the normal
        {{0, 0, -1}, {1, 0, 0}, {0, 0, 0}, objectShown, 0, 64, 0},
        {{0, 0, -1}, {0, 0.6, 0.8}, {0, 0, 0}, objectShown, 0, 64, 50},   // trunc(0.8 * 63)
        {{0, 0, -1}, {0, 0.6, 0.8}, {0, 0, 0}, objectShown, 100, 32, 124},
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 1}, objectShown, 0, 64, 63},    // 126 capped at the top
        {{0, 0, -1}, {0, 0, -1}, {0, 0, 0}, objectShown | objectTwoSided, 0, 64, 63},
        {{0, 0, -1}, {0, 0, 1}, {0, 0, 0}, objectShown | objectTwoSided, 0, 64, 63},
        // The reverse of a face, drawn because two-sided, gets the face's colour.
        {{0, 0, 1}, {0, 0.6, 0.8}, {0, 0, 0}, objectShown | objectTwoSided, 0, 64, 50},
    };
    for (const Case& c : cases) {
        start(2, 16, 2);
        kob::Model model = facingTriangle();
        model.triangles[0].normal = c.faceNormal;
        ASSERT_EQ(load(model, 0), 0);
        setShading(0, 2, c.base, c.range);
        lightDirections[0] = c.light0;
        lightDirections[1] = c.light1;
        show(0, 50, c.flags);
        clearScreen(255);
        renderScene(&camera);
        ASSERT_EQ(drawCount, 1);
        EXPECT_EQ(pixel(160, 100), c.colour) << c.light0.z << " flags " << int(c.flags);
    }
}

TEST_F(Render, GouraudLightsEachVertex) {
    kob::Model model = facingTriangle();
    model.vertexNormals = {{0, 0.6, -0.8}, {0, 0, 1}, {0, 0, -1}};
    ASSERT_EQ(load(model, 0), 0);
    setShading(0, 4, 0, 64);
    setLight(0, 0, 0, 0, 0, 0, 1);
    show(0, 50);
    clearScreen(255);
    renderScene(&camera);
    // Vertex 0 at (109, 49) gets trunc(0.8 * 63), vertex 1 at (211, 49) is unlit, vertex 2 at
    // (160, 151) fully lit: 63, reached by the edge from vertex 1 in 102 truncated steps, 62.
    EXPECT_EQ(pixel(109, 49), 50);
    EXPECT_EQ(pixel(211, 49), 0);
    EXPECT_EQ(pixel(160, 151), 62);
    EXPECT_EQ(pixel(160, 152), 255);
    EXPECT_EQ(pixel(160, 48), 255);
}

TEST_F(Render, EnvironmentCoordinatesComeFromViewNormals) {
    std::vector<std::uint8_t> columns(65536), rows(65536);
    for (int i = 0; i < 65536; ++i) {
        columns[i] = static_cast<std::uint8_t>(i & 255);
        rows[i] = static_cast<std::uint8_t>(i >> 8);
    }
    struct Case {
        Vec3 normal;
        std::uint8_t u, v;
    } cases[] = {
        {{0, 0, -1}, 128, 128}, {{1, 0, 0}, 0, 128},    {{-1, 0, 0}, 0, 128},
        {{0, 1, 0}, 128, 0},    {{0, -1, 0}, 128, 0},   {{0.5, -0.5, -0.7}, 192, 64},
        {{-0.3, 0.3, -0.9}, 90, 166},   // -38.4 truncates to -38, not -39
        {{3, -2.5, 0}, 0, 64},           // normals are not made unit: 512 and -192 wrap
        {{1e30, NAN, 0}, 128, 128},      // absurd values land on a bound, a multiple of 256
    };
    for (const Case& c : cases) {
        for (int pass = 0; pass < 2; ++pass) {
            start(1, 4, 1);
            ASSERT_EQ(load(facingTriangle(c.normal), 0), 0);
            setRenderType(0, 3);
            setTexture(0, pass == 0 ? columns.data() : rows.data());
            show(0, 50);
            clearScreen(7);
            renderScene(&camera);
            EXPECT_EQ(pixel(160, 100), pass == 0 ? c.u : c.v) << c.normal.x << "," << c.normal.y;
        }
    }
    // The turns reach the normals: a quarter turn about z, of the camera or of the object, takes
    // (1, 0, 0) to (0, 1, 0), so U moves from 0 to 128.
    for (int turn = 0; turn < 3; ++turn) {
        start(1, 4, 1);
        ASSERT_EQ(load(facingTriangle({1, 0, 0}), 0), 0);
        setRenderType(0, 3);
        setTexture(0, columns.data());
        if (turn == 1) setCameraAngles(&camera, 0, 0, 64);
        if (turn == 2) setObjectAngles(0, 0, 0, 64);
        show(0, 50);
        clearScreen(7);
        renderScene(&camera);
        ASSERT_EQ(drawCount, 1);
        EXPECT_EQ(pixel(160, 100), turn == 0 ? 0 : 128) << turn;
    }
}

TEST_F(Render, EachPairOfRenderTypeAndShadingModeHasItsOwnFiller) {
    // Every pair (render type, shading mode) of 0..31 x 0..31 against the table: five pairs
    // draw, each with its own filler and arguments; every other pair is culled, sorted and
    // counted but draws nothing, including those whose type x 8 + mode equals a drawing pair's.
    kob::Model model = facingTriangle();
    model.vertexNormals = {{0, 0.6, -0.8}, {0.8, 0, -0.6}, {0, 0, -1}};
    model.triangles[0].uv[0] = 10, model.triangles[0].uv[1] = 20;
    model.triangles[0].uv[2] = 200, model.triangles[0].uv[3] = 30;
    model.triangles[0].uv[4] = 90, model.triangles[0].uv[5] = 220;
    ASSERT_EQ(load(model, 0), 0);
    std::vector<std::uint8_t> texture(65536);
    for (int i = 0; i < 65536; ++i) texture[i] = static_cast<std::uint8_t>((i & 255) * 3 + (i >> 8) * 5);
    setTexture(0, texture.data());
    setPolygonColor(0, 0x30B);   // only the low byte, 11, is a colour
    setLight(0, 0, 0, 0, 0, 0, 1);
    show(0, 50);
    constexpr std::uint8_t background = 7;

    // What each drawing pair must give: the fillers called with the table's arguments. With
    // shade base 40 and range 16 the face (0, 0, -1) lights to 55 and the vertices to
    // 40 + trunc(0.8 x 15) = 52, 40 + trunc(0.6 x 15) = 49 and 55; the vertex normals give the
    // environment coordinates (128, 204), (230, 128) and (128, 128).
    setShading(0, 1, 40, 16);
    renderScene(&camera);
    const ScreenPoint s0 = objectTable[0].screenPoints[0];
    const ScreenPoint s1 = objectTable[0].screenPoints[1];
    const ScreenPoint s2 = objectTable[0].screenPoints[2];
    using Frame = std::vector<std::uint8_t>;
    const auto drawn = [&](auto fill) {
        clearScreen(background);
        fill();
        return Frame(backBuffer, backBuffer + screenSize);
    };
    struct Drawing {
        std::uint8_t type, mode;
        Frame picture;
    };
    const Drawing drawings[] = {
        {1, 1, drawn([&] { fillFlatTriangle(s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, 11); })},
        {1, 2, drawn([&] { fillFlatTriangle(s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, 55); })},
        {1, 4, drawn([&] { fillGouraudTriangle(s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, 52, 49, 55); })},
        {2, 1, drawn([&] {
             fillTexturedTriangle(s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, 10, 20, 200, 30, 90, 220, texture.data());
         })},
        {3, 1, drawn([&] {
             fillTexturedTriangle(s0.x, s0.y, s1.x, s1.y, s2.x, s2.y, 128, 204, 230, 128, 128, 128, texture.data());
         })},
    };
    const Frame untouched(static_cast<std::size_t>(screenSize), background);
    // The five pictures differ from each other and from the background, so the table tells them apart.
    for (const Drawing& a : drawings) {
        EXPECT_NE(a.picture, untouched);
        for (const Drawing& b : drawings) {
            if (&a != &b) {
                EXPECT_NE(a.picture, b.picture) << int(a.type) << "/" << int(a.mode);
            }
        }
    }

    for (int type = 0; type < 32; ++type) {
        for (int mode = 0; mode < 32; ++mode) {
            const Frame* expected = &untouched;
            for (const Drawing& d : drawings) {
                if (d.type == type && d.mode == mode) expected = &d.picture;
            }
            setRenderType(0, static_cast<std::uint8_t>(type));
            setShading(0, static_cast<std::uint8_t>(mode), 40, 16);
            clearScreen(background);
            renderScene(&camera);
            ASSERT_EQ(drawCount, 1) << type << "/" << mode;
            EXPECT_TRUE(Frame(backBuffer, backBuffer + screenSize) == *expected) << type << "/" << mode;
        }
    }
}

TEST_F(Render, DrawListStopsAtItsCapacity) {
    start(2, 5, 1);
    ASSERT_EQ(load(kob::cube(10), 0), 0);
    ASSERT_EQ(load(kob::cube(10), 1), 0);
    show(0, 100, objectShown | objectTwoSided);
    show(1, 200, objectShown | objectTwoSided);
    renderScene(&camera);
    EXPECT_EQ(drawCount, 5);
    for (int i = 0; i < drawCount; ++i) EXPECT_EQ(DrawList[i].objectIndex, 0);
}

TEST_F(Render, NearlyAndExactlyEqualDepthsSortByEveryBitAndKeepTheirOrderWhenEqual) {
    // Depths one float step apart (the file holds floats), a few dozen steps apart, whole
    // units apart and powers of two apart, with twins among each: the list must hold them far to near by every bit of
    // the double, twins in the order in which they were collected (polygon order). A few
    // hundred polygons and a few thousand are sorted by digits of different widths.
    for (const std::uint16_t polygons : {std::uint16_t{300}, std::uint16_t{2500}}) {
        SCOPED_TRACE(polygons);
        kob::Model model;
        unsigned seed = 777;
        const auto next = [&seed](unsigned n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
        for (std::uint16_t i = 0; i < polygons; ++i) {
            double z = 0;
            switch (next(4)) {
            case 0: z = 50.0 + std::ldexp(static_cast<double>(next(8)), -18); break;
            case 1: z = 50.0 + std::ldexp(static_cast<double>(next(4096)), -16); break;
            case 2: z = 10.0 + static_cast<double>(next(4000)); break;
            default: z = std::ldexp(1.0 + next(8) / 8.0, 4 + static_cast<int>(next(40))); break;
            }
            const double x = static_cast<double>(next(60)) - 30, y = static_cast<double>(next(40)) - 20;
            addLooseTriangle(&model, x, y, z, 2, 0);
        }
        start(1, polygons + 100, 1);
        ASSERT_EQ(load(model, 0), 0);
        show(0, 0, objectShown | objectTwoSided);
        renderScene(&camera);
        ASSERT_EQ(drawCount, polygons);
        // The order asked for, by a comparison: deepest first, twins by polygon.
        const Polygon* collected = objectTable[0].polygons;
        std::vector<int> expected(polygons);
        for (int i = 0; i < polygons; ++i) expected[static_cast<std::size_t>(i)] = i;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return collected[a].depth > collected[b].depth; });
        int ties = 0;
        for (int i = 0; i < drawCount; ++i) {
            ASSERT_EQ(DrawList[i].vertexIndex[0], 3 * expected[static_cast<std::size_t>(i)]) << "entry " << i;
            if (i > 0 && DrawList[i - 1].depth == DrawList[i].depth) ++ties;
        }
        EXPECT_GT(ties, polygons / 10);
    }
}

TEST_F(Render, ListIsSortedFarToNearAndNearerPolygonsWin) {
    // 200 small triangles at scattered depths, all two-sided.
    kob::Model model;
    unsigned seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
    for (std::uint16_t i = 0; i < 200; ++i) {
        const double x = static_cast<double>(next() % 100) - 50, y = static_cast<double>(next() % 60) - 30;
        const double z = 10 + next() % 4000 / 8.0;
        addLooseTriangle(&model, x, y, z, 3, 0.25);
    }
    start(1, 300, 1);
    ASSERT_EQ(load(model, 0), 0);
    show(0, 0, objectShown | objectTwoSided);
    renderScene(&camera);
    ASSERT_EQ(drawCount, 200);
    std::set<int> seen;
    for (int i = 0; i < drawCount; ++i) {
        seen.insert(DrawList[i].vertexIndex[0]);
        if (i > 0) {
            EXPECT_GE(DrawList[i - 1].depth, DrawList[i].depth) << i;
        }
        const Vec3* v = objectTable[0].viewVertices;
        const Polygon& p = DrawList[i];
        EXPECT_EQ(p.depth, v[p.vertexIndex[0]].z + v[p.vertexIndex[1]].z + v[p.vertexIndex[2]].z);
    }
    EXPECT_EQ(seen.size(), 200u);

    // Two overlapping faces: the nearer one's colour is on top whichever comes first in the file.
    for (bool nearFirst : {true, false}) {
        kob::Model pair;
        const double nearZ = 40, farZ = 60;
        const double zs[2] = {nearFirst ? nearZ : farZ, nearFirst ? farZ : nearZ};
        for (int k = 0; k < 2; ++k) {
            pair.vertices.push_back({-10, -10, zs[k]});
            pair.vertices.push_back({10, -10, zs[k]});
            pair.vertices.push_back({0, 10, zs[k]});
            const auto b = static_cast<std::uint16_t>(3 * k);
            pair.triangles.push_back({b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), {0, 0, -1}, {}});
        }
        start(1, 4, 1);
        ASSERT_EQ(load(pair, 0), 0);
        objectTable[0].polygons[0].color = nearFirst ? 11 : 22;
        objectTable[0].polygons[1].color = nearFirst ? 22 : 11;
        show(0, 0);
        clearScreen(0);
        renderScene(&camera);
        ASSERT_EQ(drawCount, 2);
        EXPECT_EQ(pixel(160, 100), 11);   // the near face
        // The far face shows only where the near one leaves room: there is none at its centre.
        EXPECT_EQ(std::count(backBuffer, backBuffer + screenSize, 22), 0);
    }
}

TEST_F(Render, NearestFirstFillingGivesThePictureOfTheListDrawnInOrder) {
    // Random scenes against drawPolygonList, which draws the sorted list far to near: every
    // pair of render type and shading mode (some draw nothing), shared textures, twins at one
    // depth, triangles too wide for 16.16 that the fillers refuse, and clip rectangles from the
    // whole screen to one column or none.
    unsigned seed = 2024;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const auto uniform = [&](double low, double high) { return low + (high - low) * next(10001) / 10000.0; };
    std::vector<std::uint8_t> textures[2];
    for (auto& texture : textures) {
        texture.resize(65536);
        for (auto& texel : texture) texel = static_cast<std::uint8_t>(next(256));
    }
    struct Clip {
        std::int32_t left, top, right, bottom;
    };
    constexpr Clip clips[] = {{0, 0, 319, 199}, {37, 21, 250, 180}, {100, 0, 100, 199},
                              {64, 50, 191, 50}, {200, 0, 100, 199}, {-50, -50, 1000, 1000}};
    constexpr std::uint8_t pairs[][2] = {{1, 1}, {1, 2}, {1, 4}, {2, 1}, {3, 1}, {2, 2}, {0, 1}};
    constexpr std::int32_t objects = 4, trianglesPerObject = 60;
    std::vector<std::uint8_t> background(64000);
    for (int scene = 0; scene < 60; ++scene) {
        start(objects, objects * trianglesPerObject, 2);
        for (std::int32_t slot = 0; slot < objects; ++slot) {
            kob::Model model;
            for (std::uint16_t t = 0; t < trianglesPerObject; ++t) {
                const bool twin = t > 0 && next(8) == 0;   // the previous triangle again
                const bool wide = next(30) == 0;            // projects beyond 16 bits
                const double z = wide ? uniform(-4, -3) : uniform(-20, 40);
                const double x = uniform(-30, 30), y = uniform(-20, 20), size = wide ? 400 : uniform(1, 25);
                for (int corner = 0; corner < 3; ++corner) {
                    const Vec3 v = twin ? model.vertices[model.vertices.size() - 3]
                                        : Vec3{x + uniform(-size, size), y + uniform(-size, size), z + uniform(0, 4)};
                    model.vertices.push_back(v);
                    model.vertexNormals.push_back({uniform(-1, 1), uniform(-1, 1), uniform(-1, 0)});
                }
                const auto b = static_cast<std::uint16_t>(3 * t);
                kob::Triangle triangle{b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                       {uniform(-1, 1), uniform(-1, 1), -1}, {}};
                for (auto& uv : triangle.uv) uv = static_cast<std::uint8_t>(next(256));
                model.triangles.push_back(triangle);
            }
            ASSERT_EQ(load(model, slot), 0);
            setShading(slot, 1, static_cast<std::uint8_t>(next(128)), static_cast<std::uint8_t>(1 + next(64)));
            setTexture(slot, textures[next(2)].data());
            for (std::int32_t i = 0; i < trianglesPerObject; ++i) {
                Polygon& polygon = objectTable[slot].polygons[i];
                const auto& pair = pairs[next(std::size(pairs))];
                polygon.renderType = pair[0];
                polygon.shadingMode = pair[1];
                polygon.color = static_cast<std::int32_t>(next(256));
            }
            setObjectPosition(slot, uniform(-5, 5), uniform(-5, 5), uniform(10, 60));
            setObjectAngles(slot, static_cast<Angle8>(next(256)), static_cast<Angle8>(next(256)),
                            static_cast<Angle8>(next(256)));
            setObjectFlags(slot, next(2) ? objectShown | objectTwoSided : objectShown, 1);
        }
        setLight(0, 0, 0, 0, uniform(-1, 1), uniform(-1, 1), 1);
        setLight(1, 1, 0, 0, uniform(-1, 1), -1, uniform(-1, 1));
        const Clip& clip = clips[scene % std::size(clips)];
        setClipRect(clip.left, clip.top, clip.right, clip.bottom);
        for (auto& byte : background) byte = static_cast<std::uint8_t>(next(256));

        std::memcpy(backBuffer, background.data(), background.size());
        renderScene(&camera);
        const std::vector<std::uint8_t> nearestFirst(backBuffer, backBuffer + screenSize);
        // The same frame in bands of rows on 2 to 5 threads.
        ASSERT_EQ(setDrawingThreads(2 + scene % 4), 2 + scene % 4);
        std::memcpy(backBuffer, background.data(), background.size());
        renderScene(&camera);
        setDrawingThreads(1);
        const std::vector<std::uint8_t> inBands(backBuffer, backBuffer + screenSize);
        std::memcpy(backBuffer, background.data(), background.size());
        drawPolygonList();
        const std::vector<std::uint8_t> inOrder(backBuffer, backBuffer + screenSize);
        ASSERT_GT(drawCount, 20) << scene;
        ASSERT_EQ(inBands, inOrder) << "scene " << scene << " in bands";
        if (clip.left <= clip.right) {
            ASSERT_NE(inOrder, background) << scene;
        }
        ASSERT_EQ(nearestFirst, inOrder) << "scene " << scene;
    }
}

}  // namespace
