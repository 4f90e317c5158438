// SPDX-License-Identifier: MIT
// Something other than a file where data.dat or tolvin.xm should be, or a song cut short: the
// program says what it found and ends at once, never waiting on it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "recorder_run.h"

namespace {

class OddFiles : public demotest::RecorderFolderTest {
protected:
    void SetUp() override { prepareFolder("tolvin-odd-files"); }

    // Puts a folder or a named pipe (with no writer) in place of name.
    void replaceWith(const std::string& name, bool folderInstead) {
        std::filesystem::remove(folder / name);
        const std::string path = (folder / name).string();
        if (folderInstead) {
            std::filesystem::create_directory(path);
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
    }
};

TEST_F(OddFiles, DataFileThatIsNoRegularFileFailsTheFirstPicture) {
    const struct {
        bool folderInstead;
        const char* message;
        int code;
    } cases[] = {{true, " error : I/O error nr 21.\n", 21}, {false, " error : I/O error nr 29.\n", 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderInstead ? "folder" : "named pipe");
        replaceWith("data.dat", c.folderInstead);
        const demotest::RecorderRun r = run("--setup accept");
        EXPECT_NE(r.out.find(std::string("Loading textures...................") + c.message), std::string::npos)
            << r.out;
        EXPECT_EQ(r.code, c.code);
    }
}

TEST_F(OddFiles, ModuleThatIsNoRegularFileIsASoundError) {
    const struct {
        bool folderInstead;
        const char* kind;
    } cases[] = {{true, "a folder"}, {false, "a named pipe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        replaceWith("tolvin.xm", c.folderInstead);
        const demotest::RecorderRun r = run("--setup accept");
        EXPECT_NE(r.out.find(std::string("Loading module.....................error: Module file \"tolvin.xm\" is ") +
                             c.kind + ", not a regular file\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.code, 255);
    }
}

// A song cut short still loads in the player, which would play its missing part silent or
// wrong; its own headers tell how long it should be.
TEST_F(OddFiles, ModuleCutShortIsRefusedAsDamaged) {
    const std::string song = demotest::slurp(std::filesystem::path(TOLVIN_BUILD_DIR) / "tolvin.xm");
    ASSERT_GT(song.size(), 1000u);
    const struct {
        std::size_t size;
        bool whole;
    } cases[] = {{song.size() / 2, false}, {song.size() - 300, false}, {song.size(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove(folder / "tolvin.xm");
        std::ofstream(folder / "tolvin.xm", std::ios::binary).write(song.data(), static_cast<std::streamsize>(c.size));
        const demotest::RecorderRun r = run("--esc-at 50");
        if (c.whole) {
            EXPECT_NE(r.out.find("Loading module.....................ok.\n"), std::string::npos) << r.out;
            EXPECT_EQ(r.code, 0);
        } else {
            EXPECT_NE(r.out.find("Loading module.....................error: Cannot play module file \"tolvin.xm\": "
                                 "it is damaged or truncated ("),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("runs past the end of the file)\n"), std::string::npos) << r.out;
            EXPECT_EQ(r.code, 255);
        }
    }
}

}  // namespace
