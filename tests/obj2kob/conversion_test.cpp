// SPDX-License-Identifier: MIT
// An OBJ file through tolvin-obj2kob and back through the engine's loader: the object loaded is
// the one loadMeshObject makes of the same mesh, and a faulty file leaves no output behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "engine3d/engine.h"
#include "engine3d/mesh_object.h"
#include "tools/obj2kob/conversion.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;

constexpr const char* cubeText =
    "# a cube, counter-clockwise seen from outside\n"
    "o cube\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
    "f 5/1/1 6/2/1 7/3/1 8/4/1\nf 2/1 1/2 4/3 3/4\nf 1//1 5//1 8//1 4//1\n"
    "f 6 2 3 7\nf -1/-1 -2/-2 3/3 4/4\nf 1/1 2/2 6/3 5/4\n";

// Gives a test its own folder and clears up after it. TearDown also runs when an ASSERT has ended
// the test early, so neither the folder nor the engine's objects reach the next test.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time out of
        // each other's folders.
        folder = fs::temp_directory_path() / ("obj2kob-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        engineRelease();
        fs::remove_all(folder);
    }
    std::string write(const char* name, const std::string& text) const {
        const std::string path = (folder / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is handed to a reader. A file of the same name is replaced.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path folder;
};

TEST_F(Conversion, TheKobFileLoadsToTheObjectMadeInMemory) {
    const std::string input = write("cube.obj", cubeText), output = (folder / "cube.kob").string();
    obj2kob::Converted converted;
    std::string error;
    ASSERT_TRUE(obj2kob::convertObjToKob(input, output, {}, &converted, &error)) << error;
    // Six quads make twelve triangles, yet the vertices stay at 8: corners that share a position
    // but differ in texture coordinates do not split it.
    EXPECT_EQ(converted.vertices, 8u);
    EXPECT_EQ(converted.triangles, 12u);

    Mesh3D mesh;
    ASSERT_TRUE(obj2kob::parseObj(cubeText, "cube.obj", &mesh, &error)) << error;
    ASSERT_EQ(engineInit(2, 64, 1), 0);
    ASSERT_EQ(loadObject(output.c_str(), 0, 0), 0);
    ASSERT_EQ(loadMeshObject(1, mesh), 0);
    const SceneObject &fromFile = objectTable[0], &made = objectTable[1];
    // The counts must agree before the loops below, which index both objects by the made one's
    // counts.
    ASSERT_EQ(fromFile.vertexCount, made.vertexCount);
    ASSERT_EQ(fromFile.polygonCount, made.polygonCount);
    // The file keeps floats: each value is the made one rounded to a float.
    const auto same = [](const Vec3& a, const Vec3& b) {
        return a.x == static_cast<float>(b.x) && a.y == static_cast<float>(b.y) && a.z == static_cast<float>(b.z);
    };
    for (std::int32_t i = 0; i < made.vertexCount; ++i) {
        EXPECT_TRUE(same(fromFile.vertices[i], made.vertices[i])) << "vertex " << i;
        EXPECT_TRUE(same(fromFile.vertexNormals[i], made.vertexNormals[i])) << "vertex normal " << i;
    }
    for (std::int32_t i = 0; i < made.polygonCount; ++i) {
        const Polygon &a = fromFile.polygons[i], &b = made.polygons[i];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.vertexIndex[k], b.vertexIndex[k]) << "polygon " << i;
        EXPECT_TRUE(same(a.normal, b.normal)) << "polygon " << i;
        EXPECT_EQ(std::vector<int>({a.texU0, a.texV0, a.texU1, a.texV1, a.texU2, a.texV2}),
                  std::vector<int>({b.texU0, b.texV0, b.texU1, b.texV1, b.texU2, b.texV2}))
            << "polygon " << i;
        // Every face of the cube points away from its centre.
        const Vec3& corner = made.vertices[b.vertexIndex[0]];
        // The cube is centred on the origin, so a corner is also the direction outwards from the
        // centre. For the face at x = 1 the normal (1, 0, 0) and a corner (1, 1, 1) give 1; a
        // reversed winding would give -1.
        EXPECT_GT(dot3(a.normal, corner), 0.0) << "polygon " << i;
    }
    EXPECT_EQ(fromFile.boundingRadius, made.boundingRadius);
}

// The program as a user runs it: its exit status, its message, and what it leaves.
int run(const std::string& arguments, std::string* output) {
    // Standard error joins standard output in the pipe, so a message is caught whichever of the
    // two it is written to.
    const std::string command = std::string(TOLVIN_obj2kob_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output->clear();
    while (std::fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = pclose(pipe);
    // A program ended by a signal has no exit status and gives -1, which no expected status here
    // equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Conversion, AFaultyFileEndsTheProgramWithItsLineAndNoOutput) {
    std::string text = cubeText;
    // Only the last face changes: its corner 5/4 becomes 9/4, one past the cube's 8 vertices.
    text.replace(text.rfind("5/4"), 3, "9/4");
    const std::string input = write("cube.obj", text), output = (folder / "cube.kob").string();
    std::string said;
    EXPECT_EQ(run(input + " " + output, &said), 1);
    EXPECT_EQ(said, input + ":21: face refers to vertex 9, the file has 8\n");
    // Opens the folder anew at each call, so the count is of the files there at that moment, a
    // leftover temporary file included.
    const auto entries = [this] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    EXPECT_EQ(entries(), 1) << "only the input should be there";

    // An output already there keeps its bytes when the input is faulty.
    write("cube.kob", "old");
    EXPECT_EQ(run(input + " " + output, &said), 1);
    std::ifstream old(output);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    EXPECT_EQ(entries(), 2);

    EXPECT_EQ(run((folder / "missing.obj").string() + " " + output, &said), 1);
    EXPECT_EQ(said, (folder / "missing.obj").string() + ": No such file or directory\n");
    // A missing argument ends with status 2, apart from the 1 that a faulty or missing input
    // gives.
    EXPECT_EQ(run(input, &said), 2);
    EXPECT_NE(said.find("tolvin-obj2kob: no output file"), std::string::npos) << said;

    // With a sound input the run succeeds over the old output, which must now load as an object.
    write("cube.obj", cubeText);
    EXPECT_EQ(run("--centre --radius 2 " + input + " " + output, &said), 0);
    EXPECT_EQ(said, output + ": 8 vertices, 12 triangles\n");
    ASSERT_EQ(engineInit(1, 64, 1), 0);
    ASSERT_EQ(loadObject(output.c_str(), 0, 0), 0);
    // The cube's radius is the square root of 3, about 1.732, so fitting it to 2 scales the
    // corners to about 1.1547. The file rounds that to a float, hence the tolerance.
    EXPECT_NEAR(objectTable[0].boundingRadius, 2.0, 1e-6);
}

}  // namespace
