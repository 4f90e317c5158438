// SPDX-License-Identifier: MIT
// The recorder's start-up refuses a data.dat whose texture has the wrong size, naming it with
// the entry's own prefix.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data_fixture.h"
#include "scratch_folder.h"

using namespace tolvin;

namespace {

struct Case {
    int entry;            // a BMP texture entry, counted from 1
    const char* prefix;   // as the catalogue lists it
};

class StartupCheck : public ::testing::TestWithParam<Case> {};

TEST_P(StartupCheck, WrongSizedTextureStopsWithItsPrefix) {
    const std::string recorder = std::string(TOLVIN_BUILD_DIR) + "/tolvin-capture";
    if (!std::filesystem::exists(recorder)) GTEST_SKIP() << "the recorder tolvin-capture is not built";
    const Case c = GetParam();
    std::vector<std::uint8_t> data = datafile::readBytes(datafile::dataPath());
    ASSERT_GT(data.size(), static_cast<std::size_t>(objectsStart));
    // Half as wide: the reader still reads it, the scenes could not use it.
    const std::size_t widthField = static_cast<std::size_t>(pictureCatalogue[c.entry - 1].offset) + 18;
    ASSERT_EQ(data[widthField], 0);
    ASSERT_EQ(data[widthField + 1], 1);
    data[widthField] = 128;
    data[widthField + 1] = 0;

    const demotest::ScratchFolder dir("tolvin-startup-check");
    ASSERT_TRUE(dir.made());
    {
        std::ofstream out(dir.file("data.dat"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        ASSERT_TRUE(out.flush());
    }
    // An empty answer line accepts the sound set-up's defaults.
    const std::string command = "cd '" + dir.path().string() + "' && echo | '" + recorder + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);

    EXPECT_NE(output.find(std::string("Loading textures...................") + c.prefix +
                          "Picture has the wrong size for its use.\n"),
              std::string::npos)
        << output;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 150);
}

INSTANTIATE_TEST_SUITE_P(Textures, StartupCheck, ::testing::Values(Case{19, " error : "}, Case{17, "error : "}),
                         [](const ::testing::TestParamInfo<Case>& info) { return "entry" + std::to_string(info.param.entry); });

}  // namespace
