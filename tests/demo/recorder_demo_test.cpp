// The whole demo on the recorder, with the data files the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "farewell.h"
#include "recorder_run.h"

namespace {

using demotest::farewell;
using demotest::RecorderRun;
using demotest::slurp;

class RecorderDemo : public demotest::RecorderFolderTest {
protected:
    void SetUp() override { prepareFolder("tolvin-demo"); }
};

TEST_F(RecorderDemo, EscBeforeTheFirstFrameEndsWithTheCredits) {
    addMusic();
    const RecorderRun r = run("--esc-at 0 --max-ticks 2000");
    ASSERT_GE(r.out.size(), farewell.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - farewell.size()), farewell);
    EXPECT_EQ(r.out.rfind("Tolvin --> mAnDRiL's oPeNiNg\n", 0), 0u) << r.out;
    EXPECT_EQ(r.code, 0);
}

TEST_F(RecorderDemo, MissingMusicFailsAfterTheObjects) {
    const RecorderRun r = run("");
    EXPECT_NE(r.out.find(" \342\226\240 Loading 3D objects.................ok.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" \342\226\240 Loading module.....................error: "), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 255);
}

TEST_F(RecorderDemo, SameCommandGivesTheSameFrames) {
    addMusic();
    const RecorderRun first = run("--esc-at 600 --max-ticks 2000 --trace first.txt");
    const RecorderRun second = run("--esc-at 600 --max-ticks 2000 --trace second.txt");
    EXPECT_EQ(first.code, 0);
    EXPECT_EQ(second.code, 0);
    const std::string trace = slurp(folder / "first.txt");
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 100) << "about 35 frames a second";
    EXPECT_EQ(trace, slurp(folder / "second.txt"));
}

TEST_F(RecorderDemo, DataFolderIsReadWhileOutputsStayHere) {
    // The folder holds only data.dat: with --data the music comes from the build folder, and
    // the outputs named relative to here are written here.
    const RecorderRun r = run(std::string("--data '") + TOLVIN_BUILD_DIR + "' --esc-at 100 --max-ticks 2000 "
                              "--trace trace.txt --wav music.wav");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_GE(r.out.size(), farewell.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - farewell.size()), farewell);
    EXPECT_GT(std::filesystem::file_size(folder / "trace.txt"), 0u);
    EXPECT_GT(std::filesystem::file_size(folder / "music.wav"), 44u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TOLVIN_BUILD_DIR) / "trace.txt"));
}

TEST_F(RecorderDemo, RunThatDoesNotEndInTimeGivesUp) {
    addMusic();
    const RecorderRun r = run("--max-ticks 50");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "tolvin-capture: the program did not end before tick 50\n");
}

}  // namespace
