// SPDX-License-Identifier: MIT
// OBJ text read into meshes: each form of corner, negative indices, polygons fanned, the
// statements that are passed over, and faults named by file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/obj2kob/obj_file.h"

using namespace tolvin;

namespace {

using namespace obj2kob;

using Corners = std::vector<std::array<std::int32_t, 3>>;

// Feeds short OBJ texts to the parser and checks the mesh or the message that comes back. Tables
// of cases cover the accepted forms and the faults; further tests follow coordinates into the
// engine's axes and through placement. Accepted faces are compared as lists of zero-based vertex
// indices, which are pulled out of the mesh's triangles in order, so both the fan and its winding
// are checked. Each case parses into a fresh mesh and error string, so nothing carries over from
// the one before.
Corners cornersOf(const Mesh3D& mesh) {
    Corners corners;
    for (const MeshTriangle& t : mesh.triangles) corners.push_back({t.corner[0], t.corner[1], t.corner[2]});
    return corners;
}

constexpr const char* fourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(ObjFile, ReadsEveryFormOfFace) {
    struct Case {
        const char* what;
        std::string text;
        Corners corners;
    };
    const std::string fourPoints = std::string(fourVertices) + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";
    // OBJ counts from 1 and the mesh from 0. A negative index counts back from the vertices read
    // so far: with four read, -4 is index 0. A polygon is fanned from its first corner, so 1 2 3 5
    // 4 gives (0,1,2), (0,2,4) and (0,4,3).
    const Case cases[] = {
        {"vertices only", std::string(fourVertices) + "f 1 2 3\n", {{0, 1, 2}}},
        {"v/vt", fourPoints + "f 1/1 2/2 3/3\n", {{0, 1, 2}}},
        {"v//vn", fourPoints + "f 1//1 2//1 3//1\n", {{0, 1, 2}}},
        {"v/vt/vn", fourPoints + "f 1/1/1 2/2/1 3/3/1\n", {{0, 1, 2}}},
        {"negative indices count back from the latest", fourPoints + "f -4/-4 -3/-3 -2/-2\n", {{0, 1, 2}}},
        {"a quad is a fan of two", std::string(fourVertices) + "f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
        {"a pentagon is a fan of three", std::string(fourVertices) + "v 0.5 1.5 0\nf 1 2 3 5 4\n",
         {{0, 1, 2}, {0, 2, 4}, {0, 4, 3}}},
        {"a face may come before its vertices", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 1 1 0\n", {{0, 1, 2}}},
        {"names, groups, smoothing, materials and comments pass",
         "# made by hand\nmtllib a.mtl\no box\ng side\r\ns 1\nusemtl red\n" + std::string(fourVertices) +
             "  f\t1 2 3   # the first\n\nl 1 2\ns off\n",
         {{0, 1, 2}}},
        {"a byte-order mark and numbers in every form", "\xEF\xBB\xBFv -.5 .5 1.\nv 1e0 +2 3\nv 0 0 0\nf +1 2 -1\n",
         {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        Mesh3D mesh;
        std::string error;
        // ASSERT ends the whole test at the first text refused, as its mesh would have no corners
        // worth comparing.
        ASSERT_TRUE(parseObj(c.text, "m.obj", &mesh, &error)) << c.what << ": " << error;
        EXPECT_EQ(cornersOf(mesh), c.corners) << c.what;
    }
}

TEST(ObjFile, TurnsPositionsAndTextureIntoTheEngineFrame) {
    Mesh3D mesh;
    std::string error;
    // A triangle facing the OBJ viewer (counter-clockwise seen from +z), mapped over the texture.
    ASSERT_TRUE(parseObj("v 0 0 2\nv 4 0 2\nv 0 4 2\nvt 0 0\nvt 1 0\nvt 0.5 1\nvt 1.5 -0.25\n"
                         "f 1/1 2/2 3/3\nf 1/4 2/4 3/4\n",
                         "t.obj", &mesh, &error))
        << error;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // x is kept while y and z change sign. That is a half turn about the x axis, not a mirror
    // image, so the winding needs no reversal.
    EXPECT_EQ(mesh.vertices[1].x, 4);
    EXPECT_EQ(mesh.vertices[2].y, -4);   // y up becomes y down
    EXPECT_EQ(mesh.vertices[0].z, -2);   // towards the viewer becomes nearer the camera
    // Still facing the viewer: its normal points to -z, where the camera looks from.
    std::vector<Vec3> faces, vertices;
    meshNormals(mesh, &faces, &vertices);
    // With the turned corners the edges are (4, 0, 0) and (0, -4, 0); their cross product is (0,
    // 0, -16), which normalises to z = -1.
    EXPECT_EQ(faces[0].z, -1.0);
    // Texture rows run down the picture; coordinates past 0..1 wrap.
    const MeshTriangle& t = mesh.triangles[0];
    // Texture coordinates are scaled by 255 and rounded, with v turned over first: v = 0 gives 255
    // and v = 1 gives 0, while u = 0.5 is 127.5 and becomes 128.
    EXPECT_EQ(t.u[0], 0);
    EXPECT_EQ(t.v[0], 255);
    EXPECT_EQ(t.u[1], 255);
    EXPECT_EQ(t.u[2], 128);
    EXPECT_EQ(t.v[2], 0);
    // u = 1.5 gives 382.5, rounded to 383, and wraps to 127. v = -0.25 turned over is 1.25, which
    // gives 318.75, rounded to 319, and wraps to 63.
    EXPECT_EQ(mesh.triangles[1].u[0], 383 - 256);
    EXPECT_EQ(mesh.triangles[1].v[0], 319 - 256);
}

TEST(ObjFile, FaultsNameTheFileAndLine) {
    struct Case {
        std::string text, error;
    };
    const std::string four = fourVertices;
    const Case cases[] = {
        {four + "v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\n\nf 1 2 3\nf 1 2 9\n",
         "cube.obj:11: face refers to vertex 9, the file has 8"},
        {four + "f 1 2 0\n", "cube.obj:5: '0' is not a vertex number"},
        {four + "f -5 1 2\n", "cube.obj:5: face refers to vertex -5, the file has 4 before it"},
        {four + "vt 0 0\nf 1/1 2/2 3/1\n", "cube.obj:6: face refers to texture coordinate 2, the file has 1"},
        {four + "vn 0 0 1\nf 1//1 2//2 3//1\n", "cube.obj:6: face refers to normal 2, the file has 1"},
        {four + "f 1 2\n", "cube.obj:5: a face needs at least 3 corners, this one has 2"},
        {four + "f 1/2/3/4 2 3\n", "cube.obj:5: '1/2/3/4' is not a corner (v, v/vt, v//vn or v/vt/vn)"},
        {four + "f 1/ 2 3\n", "cube.obj:5: '1/' is not a corner (v, v/vt, v//vn or v/vt/vn)"},
        {four + "f 1 x 3\n", "cube.obj:5: 'x' is not a vertex number"},
        {"v 0 0\n", "cube.obj:1: a vertex needs 3 numbers"},
        {"v 0 0 1e999\n", "cube.obj:1: '1e999' is not a number (a vertex)"},
        {"v 0 0 nan\n", "cube.obj:1: 'nan' is not a number (a vertex)"},
        {"vt 0 0 0 0\n", "cube.obj:1: more than 3 numbers for a texture coordinate"},
        {four + "surface 1 2 3\n", "cube.obj:5: unknown statement 'surface'"},
        {four, "cube.obj: the file has no faces"},
        {"# nothing\n", "cube.obj: the file has no vertices"},
    };
    for (const Case& c : cases) {
        Mesh3D mesh;
        std::string error;
        EXPECT_FALSE(parseObj(c.text, "cube.obj", &mesh, &error)) << c.error;
        // The whole message is compared, so a change to its wording has to be made here as well.
        EXPECT_EQ(error, c.error);
    }
}

TEST(ObjFile, PlacesTheMeshAsAsked) {
    Mesh3D mesh;
    std::string error;
    ASSERT_TRUE(parseObj("v 10 0 0\nv 14 0 0\nv 10 2 0\nf 1 2 3\n", "p.obj", &mesh, &error)) << error;
    Mesh3D centred = mesh;
    // The braces give centring, scale and radius, and a radius of 0 asks for no fitting. The
    // middle is that of the extent, not the average of the vertices: x runs from 10 to 14, so 12
    // is taken off and 10 becomes -2.
    ASSERT_TRUE(placeMesh(&centred, {true, 1.0, 0.0}, &error));
    EXPECT_EQ(centred.vertices[0].x, -2);
    EXPECT_EQ(centred.vertices[1].x, 2);
    EXPECT_EQ(centred.vertices[2].y, -1);
    Mesh3D fitted = centred;
    // The farthest centred vertex lies at the square root of 5, about 2.236, so the mesh grows by
    // about 1.342 to reach 3.
    ASSERT_TRUE(placeMesh(&fitted, {false, 1.0, 3.0}, &error));
    double farthest = 0;
    for (const Vec3& p : fitted.vertices) farthest = std::max(farthest, length3(p));
    EXPECT_NEAR(farthest, 3.0, 1e-12);
    Mesh3D scaled = mesh;
    ASSERT_TRUE(placeMesh(&scaled, {false, 0.5, 0.0}, &error));
    // Without centring the scale works from the origin: 14 becomes 7.
    EXPECT_EQ(scaled.vertices[1].x, 7);

    Mesh3D point;
    // A face that names one vertex three times still parses. Fitting is what fails: with its one
    // point at the origin the mesh has radius 0, and no factor brings that to 3.
    ASSERT_TRUE(parseObj("v 0 0 0\nf 1 1 1\n", "p.obj", &point, &error)) << error;
    EXPECT_FALSE(placeMesh(&point, {false, 1.0, 3.0}, &error));
}

}  // namespace
