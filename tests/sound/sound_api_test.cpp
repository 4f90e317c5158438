// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "sound/sound.h"
#include "sound/sound_errors.h"
#include "tests/sound/xm_writer.h"

using namespace tolvin;

namespace {

// Checks the sound calls by their results and by the error they leave behind: a refused call
// returns null or 0, soundLastError then gives a number, and soundErrorText turns that number into
// words. The last error is shared state, so the tests read it right after the refused call. A
// fixture starts the sound code before a test and closes it afterwards, and small modules written
// to temporary files feed the load calls. Playback depends on an output opening, so its test has a
// shorter path for when none does.
std::vector<std::uint8_t> smallXm() {
    xmtest::Song song;
    song.channels = 2;
    xmtest::Pattern pattern;
    pattern.rows = 4;
    // Row 2, channel 1; the third argument is the channel count and has to match song.channels.
    pattern.at(2, 1, 2) = {0, 0, 0, 32, 9};
    song.patterns = {pattern};
    return xmtest::write(song);
}

bool contains(const char* text, const std::string& part) {
    // The null check comes first because building a std::string from a null pointer is undefined.
    return text && std::string(text).find(part) != std::string::npos;
}

class SoundApi : public ::testing::Test {
protected:
    void SetUp() override { soundStartup(); }
    void TearDown() override {
        // This also releases a module a test leaves loaded, as the playback test does when no
        // output opens.
        soundClose();
        for (const std::string& path : written) std::remove(path.c_str());
    }

    // Named after the process, so the plain and the sanitizer runs never share a file.
    std::string writeTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path =
            ::testing::TempDir() + "tolvin_sound_" + std::to_string(::getpid()) + "_" + name;
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            // An empty vector skips the write, but fopen has already created the file, so
            // "empty.xm" exists with zero bytes.
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        // Recorded even if the file could not be opened; TearDown ignores what remove returns.
        written.push_back(path);
        return path;
    }

    std::vector<std::string> written;
};

TEST_F(SoundApi, AMissingModuleFileIsNamedInTheError) {
    EXPECT_EQ(soundLoadModule("no-such-dir/tolvin.xm"), nullptr);
    EXPECT_EQ(soundLastError(), soundErrFileOpen);
    const char* text = soundErrorText(soundLastError());
    EXPECT_TRUE(contains(text, "\"no-such-dir/tolvin.xm\"")) << text;
    EXPECT_TRUE(contains(text, "Cannot open")) << text;
    EXPECT_TRUE(contains(text, "No such file")) << text;
}

TEST_F(SoundApi, FilesThePlayerRefusesSaySo) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty.xm", {}},
        {"text.xm", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"cut.xm", [] { auto xm = smallXm(); xm.resize(70); return xm; }()},
    };
    // All three must end in the same error, the empty file included. The cut at 70 bytes keeps the
    // first 60 and only 10 of the 276 header bytes that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTempFile(c.name, c.bytes);
        EXPECT_EQ(soundLoadModule(path.c_str()), nullptr);
        EXPECT_EQ(soundLastError(), soundErrNotModule);
        const char* text = soundErrorText(soundLastError());
        EXPECT_TRUE(contains(text, "Cannot play module file \"" + path + "\"")) << text;
    }
}

TEST_F(SoundApi, ModulesLoadAndFreeOnceEach) {
    const std::string path = writeTempFile("small.xm", smallXm());
    SoundModule* module = soundLoadModule(path.c_str());
    ASSERT_NE(module, nullptr) << soundErrorText(soundLastError());
    EXPECT_EQ(soundFreeModule(module), 1);
    // The pointer is stale by now; a second free has to be refused with an error, not carried out
    // again.
    EXPECT_EQ(soundFreeModule(module), 0);
    EXPECT_EQ(soundLastError(), soundErrBadModule);
    EXPECT_EQ(soundPlayModule(nullptr, 1), 0);
    EXPECT_EQ(soundLastError(), soundErrBadModule);
}

TEST_F(SoundApi, PlaybackHandlesAreCheckedWhetherOrNotOutputOpens) {
    const std::string path = writeTempFile("play.xm", smallXm());
    SoundModule* module = soundLoadModule(path.c_str());
    ASSERT_NE(module, nullptr);
    // Without an output the module still loads, but playing it must fail with its own error,
    // distinct from the one soundInit left.
    if (!soundInit()) {
        EXPECT_EQ(soundLastError(), soundErrDevice);
        EXPECT_EQ(soundPlayModule(module, 1), 0);
        EXPECT_EQ(soundLastError(), soundErrNoOutput);
        return;
    }
    const std::int32_t handle = soundPlayModule(module, 1);
    ASSERT_GE(handle, 1);
    ASSERT_LE(handle, 16);
    // One module plays once at a time, and while it plays it cannot be freed; only after
    // soundStopModule does the free at the end succeed.
    EXPECT_EQ(soundPlayModule(module, 1), 0);
    EXPECT_EQ(soundLastError(), soundErrAlreadyPlaying);
    EXPECT_EQ(soundFreeModule(module), 0);
    EXPECT_EQ(soundLastError(), soundErrModuleInUse);
    EXPECT_EQ(soundSetMusicVolume(handle, 32), 1);
    EXPECT_EQ(soundSetSyncHandler(handle, nullptr), 1);
    EXPECT_EQ(soundStopModule(handle), 1);
    EXPECT_EQ(soundStopModule(handle), 0);
    EXPECT_EQ(soundLastError(), soundErrBadPlayHandle);
    EXPECT_EQ(soundSetMusicVolume(handle, 32), 0);
    EXPECT_EQ(soundFreeModule(module), 1);
}

TEST_F(SoundApi, StaleOrMadeUpPlayHandlesAreRefused) {
    // 1 and 16 lie inside the range of handles but nothing is playing; 0, 17 and -1 lie just
    // outside it.
    for (std::int32_t handle : {0, 1, 16, 17, -1}) {
        EXPECT_EQ(soundSetSyncHandler(handle, nullptr), 0) << handle;
        EXPECT_EQ(soundLastError(), soundErrBadPlayHandle);
        EXPECT_EQ(soundStopModule(handle), 0) << handle;
    }
}

TEST_F(SoundApi, TimerArgumentsOutsideItsRangeAreRefused) {
    auto routine = []() -> std::int32_t { return 0; };
    struct Case {
        std::int32_t rate, displaySync;
        int error;
    } cases[] = {
        {0, 0, soundErrBadTimerRate},
        {-100000, 0, soundErrBadTimerRate},
        {1000001, 0, soundErrBadTimerRate},
        {100000, 1, soundErrDisplaySync},
    };
    // Rates are in thousandths of a hertz, so 1000001 is just above 1 kHz. The last case has a
    // good rate, 100 Hz, which leaves the display sync as the only reason to refuse.
    for (const Case& c : cases) {
        EXPECT_EQ(soundSetTimer(c.rate, c.displaySync, routine, nullptr, nullptr), 0) << c.rate;
        EXPECT_EQ(soundLastError(), c.error) << c.rate;
    }
    // Removing succeeds even though no timer was ever set.
    EXPECT_EQ(soundRemoveTimer(), 1);
}

TEST_F(SoundApi, CloseIsSafeAtAnyTimeAndTwice) {
    EXPECT_EQ(soundClose(), 1);
    EXPECT_EQ(soundClose(), 1);
    const std::string path = writeTempFile("close.xm", smallXm());
    SoundModule* module = soundLoadModule(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(soundClose(), 1);
    // Closing released the module with everything else.
    EXPECT_EQ(soundFreeModule(module), 0);
    EXPECT_EQ(soundClose(), 1);
}

TEST(SoundErrors, EveryNumberHasItsOwnTextAndDetailsBelongToTheLastError) {
    std::set<std::string> texts;
    // A detail left from an earlier error would stand in for that number's general text, so it is
    // cleared before the texts are compared.
    clearSoundError();
    for (int error = 0; error < soundErrCount; ++error) {
        const std::string text = soundErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_TRUE(texts.insert(text).second) << "repeated text: " << text;
    }
    // Valid numbers run from 0 to soundErrCount - 1, so the count itself is the first unknown one.
    EXPECT_TRUE(contains(soundErrorText(soundErrCount), "Unknown"));
    EXPECT_TRUE(contains(soundErrorText(-1), "Unknown"));

    setSoundError(soundErrFileOpen, "Cannot open module file \"x.xm\": denied");
    EXPECT_EQ(soundLastError(), soundErrFileOpen);
    EXPECT_STREQ(soundErrorText(soundErrFileOpen), "Cannot open module file \"x.xm\": denied");
    // The detail belongs to the number it was set with; another number keeps its general text.
    EXPECT_STREQ(soundErrorText(soundErrFileRead), "Cannot read the module file");
    soundStartup();
    EXPECT_EQ(soundLastError(), 0);
}

}  // namespace
