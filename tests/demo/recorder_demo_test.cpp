// SPDX-License-Identifier: MIT
// The whole demo on the recorder, with the data files the build made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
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

// The music mixed off the main thread, its marks found ahead, against the music mixed on the
// clock: the whole demo, through every sync mark, the final fade of the volume and the stop at
// the end, gives the same console output, trace, WAV file and frames, byte for byte.
TEST_F(RecorderDemo, MixingAheadGivesExactlyWhatMixingOnTheClockGives) {
    addMusic();
    namespace fs = std::filesystem;
    fs::create_directories(folder / "inline");
    fs::create_directories(folder / "ahead");
    const RecorderRun onClock = run("--mix-inline --trace inline/trace.txt --wav inline/music.wav --frames inline"
                                    " --every 900 --max-ticks 40000");
    const RecorderRun ahead = run("--trace ahead/trace.txt --wav ahead/music.wav --frames ahead --every 900"
                                  " --max-ticks 40000");
    ASSERT_EQ(onClock.code, 0) << onClock.err;
    ASSERT_EQ(ahead.code, 0) << ahead.err;
    EXPECT_EQ(onClock.out, ahead.out);
    const std::string trace = slurp(folder / "inline" / "trace.txt");
    EXPECT_NE(trace.find("scene 14 tick"), std::string::npos) << "the run reaches the fade";
    EXPECT_EQ(trace, slurp(folder / "ahead" / "trace.txt"));
    const std::string music = slurp(folder / "inline" / "music.wav");
    EXPECT_GT(music.size(), 40'000'000u) << "about 265 s of 44100 Hz 16-bit stereo";
    EXPECT_TRUE(music == slurp(folder / "ahead" / "music.wav")) << "the WAV files differ";
    int frames = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "inline")) {
        if (entry.path().extension() != ".png") continue;
        ++frames;
        EXPECT_TRUE(slurp(entry.path()) == slurp(folder / "ahead" / entry.path().filename()))
            << entry.path().filename();
    }
    EXPECT_GT(frames, 5);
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

// --timings: a row per scene reached, with its frames counted, and nothing on standard output
// but the demo's own text.
TEST_F(RecorderDemo, TimingsGiveARowPerSceneOnStandardError) {
    addMusic();
    const RecorderRun plain = run("--esc-at 1500 --max-ticks 3000");
    const RecorderRun timed = run("--esc-at 1500 --max-ticks 3000 --timings");
    ASSERT_EQ(timed.code, 0) << timed.err;
    EXPECT_EQ(timed.out, plain.out);
    std::istringstream lines(timed.err);
    std::string header;
    ASSERT_TRUE(std::getline(lines, header));
    EXPECT_NE(header.find("renderScene"), std::string::npos) << header;
    std::map<int, long> framesOfScene;
    int scene = 0;
    long frames = 0;
    std::string rest;
    while (lines >> scene >> frames && std::getline(lines, rest)) framesOfScene[scene] = frames;
    // Esc at tick 1500 falls in scene 2, which begins near tick 1200.
    ASSERT_EQ(framesOfScene.size(), 2u) << timed.err;
    EXPECT_GT(framesOfScene[1], 100) << "twelve seconds of frames";
    EXPECT_GT(framesOfScene[2], 0);
}

TEST_F(RecorderDemo, RunThatDoesNotEndInTimeGivesUp) {
    addMusic();
    const RecorderRun r = run("--max-ticks 50");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "tolvin-capture: the program did not end before tick 50\n");
}

}  // namespace
