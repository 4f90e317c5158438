// SPDX-License-Identifier: MIT
// Every output of the recorder that cannot be written is named on standard error with the
// reason, and the run ends with code 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recorder_run.h"

namespace {

class FailingOutputs : public demotest::RecorderFolderTest {
protected:
    void SetUp() override {
        prepareFolder("tolvin-failing-outputs");
        if (IsSkipped()) return;
        addMusic();
        // The first frame's file leads to a device that takes no bytes.
        std::filesystem::create_directory(folder / "frames");
        std::filesystem::create_symlink("/dev/full", folder / "frames" / "frame-000000.png");
    }
};

TEST_F(FailingOutputs, EachSaysWhichFileAndWhy) {
    const struct {
        const char* option;
        const char* message;
    } cases[] = {
        {"--trace /dev/full", "tolvin-capture: /dev/full: cannot write the trace: No space left on device\n"},
        {"--wav /dev/full", "tolvin-capture: /dev/full: cannot write the WAV file: No space left on device\n"},
        {"--frames frames", "tolvin-capture: frames/frame-000000.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const demotest::RecorderRun r = run(std::string("--esc-at 10 ") + c.option);
        EXPECT_EQ(r.code, 4);
        const std::size_t at = r.err.find(c.message);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No space left on device", at), std::string::npos) << r.err;
    }
}

}  // namespace
