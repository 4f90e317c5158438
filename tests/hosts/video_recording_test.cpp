// SPDX-License-Identifier: MIT
// The recorder's video: one frame per virtual retrace, through a stand-in ffmpeg that keeps the
// raw frames, and the pipe's behaviour when the encoder misbehaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/clock.h"
#include "hosts/recorder/ffmpeg_pipe.h"
#include "gfxlib/host.h"
#include "gfxlib/palette.h"
#include "hosts/recorder/recorder.h"
#include "gfxlib/video.h"
#include "hosts/recorder/video_recording.h"
#include "sound/audio_host.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;

// Zero bytes are silence for signed 16-bit samples, the depth the tests get from a default Format.
void silence(void* out, std::size_t bytes) {
    std::memset(out, 0, bytes);
}

void tick() {
    onTimerTick();
}

// The temporary stream closes at the end of its statement, before the file is made executable and
// run; Linux refuses to execute a file still open for writing.
void writeScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// A missing file reads as an empty vector, so callers see it as a wrong size.
std::vector<std::uint8_t> slurpBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The recorder, TickCount and video mode are global to the process, so each test starts from a
// reset recorder and puts it back afterwards. The process id in the folder's name keeps test
// programs running at the same time apart.
class VideoRecording : public ::testing::Test {
protected:
    void SetUp() override {
        recorderReset();
        TickCount = 0;
        folder = fs::temp_directory_path() / ("tolvin-video-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Encoding keeps the raw frames; muxing copies them into the final file.
        fakeFfmpeg = folder / "ffmpeg";
        // The loop leaves the last argument, the output path, in $last. With pipe:0 among the
        // arguments the script saves its standard input there; otherwise it copies the file after
        // the first -i, so out.mp4 ends up holding the raw RGB frames.
        writeScript(fakeFfmpeg,
                    "for last; do :; done\n"
                    "case \" $* \" in\n"
                    "  *\" pipe:0 \"*) exec cat > \"$last\" ;;\n"
                    "  *) while [ \"$1\" != -i ]; do shift; done; cat \"$2\" > \"$last\" ;;\n"
                    "esac\n");
    }
    void TearDown() override {
        recorderReset();
        // Tests that never call videoInit are still in modeText and have no mode to close.
        if (currentMode != modeText) videoClose();
        fs::remove_all(folder);
    }

    RecorderOptions videoOptions(const fs::path& ffmpeg) {
        RecorderOptions options;
        options.videoPath = (folder / "out.mp4").string();
        options.ffmpegPath = ffmpeg.string();
        return options;
    }

    fs::path folder;
    fs::path fakeFfmpeg;
};

// A retrace's frame shows the state when the clock moves on from it, not when the wait returns:
// the colour set after the wait for retrace 3 already shows in frame 3. The last wait ends at 5/70
// s, and that retrace has not passed yet, so five frames are written, 0 to 4.
TEST_F(VideoRecording, EveryRetraceIsAFrameAndPaletteChangesShowWithoutANewFrame) {
    std::string error;
    ASSERT_TRUE(recorderStart(videoOptions(fakeFfmpeg), &error)) << error;
    ASSERT_TRUE(audiohost::open(0, audiohost::Format{}, silence, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tick));
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    setColor(0, 0, 0, 0);
    setColor(1, 63, 0, 0);
    std::memset(backBuffer, 1, 64000);
    showFrame();              // waits for the first retrace, then the red picture is visible
    host::waitRetrace();
    host::waitRetrace();
    setColor(1, 0, 32, 0);   // the DAC alone changes
    host::waitRetrace();
    host::waitRetrace();
    ASSERT_TRUE(recorderFinish());

    const std::vector<std::uint8_t> raw = slurpBytes(folder / "out.mp4");
    constexpr std::size_t frameBytes = 320 * 200 * 3;
    ASSERT_EQ(raw.size(), 5 * frameBytes) << "retraces at 0, 1, 2, 3 and 4 seventieths";
    // Frames follow each other without header or padding, three bytes a pixel. Pixel (319, 199) of
    // frame 1 starts at 192000 + 63999 * 3 = 383997, the last pixel of that frame.
    auto pixel = [&](int frame, int x, int y) {
        const std::size_t at = frame * frameBytes + (static_cast<std::size_t>(y) * 320 + x) * 3;
        return std::vector<int>{raw[at], raw[at + 1], raw[at + 2]};
    };
    EXPECT_EQ(pixel(0, 160, 100), (std::vector<int>{0, 0, 0})) << "nothing shown before the first retrace";
    for (int frame : {1, 2}) EXPECT_EQ(pixel(frame, 319, 199), (std::vector<int>{255, 0, 0})) << frame;
    // The 6-bit DAC level 32 widens to 32 << 2 | 32 >> 4 = 130, as 63 widens to 255.
    for (int frame : {3, 4}) EXPECT_EQ(pixel(frame, 0, 0), (std::vector<int>{0, 130, 0})) << frame;
    EXPECT_FALSE(fs::exists(folder / "out.mp4.video-part.mkv"));
    EXPECT_FALSE(fs::exists(folder / "out.mp4.audio-part.wav"));
}

// The start still succeeds, because the script does launch; its exit status comes out only at
// recorderFinish. Capturing stderr just around that call proves that the message is printed there.
TEST_F(VideoRecording, EncoderThatQuitsIsReportedAndLeavesNoFile) {
    const fs::path quitter = folder / "quitter";
    writeScript(quitter, "exit 3\n");
    std::string error;
    ASSERT_TRUE(recorderStart(videoOptions(quitter), &error)) << error;
    ASSERT_TRUE(audiohost::open(0, audiohost::Format{}, silence, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tick));
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    // Far more than a pipe holds: the writes meet EPIPE, which must not end this process.
    for (int i = 0; i < 200; ++i) host::waitRetrace();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(recorderFinish());
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("no video written: ffmpeg ended with exit status 3"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder / "out.mp4"));
    EXPECT_FALSE(fs::exists(folder / "out.mp4.audio-part.wav"));
}

// No video mode is set and the clock never moves, so there is no frame to encode. The finish must
// fail without touching the five bytes already at the output path.
TEST_F(VideoRecording, AnOlderFileSurvivesWhenNothingWasRecorded) {
    std::ofstream(folder / "out.mp4") << "older";
    std::string error;
    ASSERT_TRUE(recorderStart(videoOptions(fakeFfmpeg), &error)) << error;
    EXPECT_FALSE(recorderFinish()) << "no retrace passed";
    EXPECT_EQ(slurpBytes(folder / "out.mp4").size(), 5u);
}

TEST_F(VideoRecording, StartRefusesAFileTypeWithoutAFormat) {
    RecorderOptions options = videoOptions(fakeFfmpeg);
    options.videoPath = (folder / "out.avi").string();
    std::string error;
    EXPECT_FALSE(recorderStart(options, &error));
    EXPECT_NE(error.find(".webm"), std::string::npos) << error;
}

// sleep never reads its input, so 8 MiB overfills the pipe and the write has to give up after its
// limit of 1 second. The 10-second bound lies well below sleep's 30: a write that merely waited
// for the reader to exit would fail it. The final error carries both the kill signal and the
// reason for it.
TEST(FfmpegPipe, AStalledReaderDoesNotBlockForever) {
    FfmpegPipe pipe;
    std::string error;
    ASSERT_TRUE(ffmpegStart(&pipe, "/bin/sleep", {"30"}, &error)) << error;
    const std::vector<std::uint8_t> frames(8 << 20, 7);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ffmpegWrite(&pipe, frames.data(), frames.size(), 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(ffmpegFinish(&pipe, &error));
    EXPECT_NE(error.find("signal 9"), std::string::npos) << error;
    EXPECT_NE(error.find("read nothing for 1 seconds"), std::string::npos) << error;
}

TEST(FfmpegPipe, ExitStatusesAreSpelledOut) {
    std::string error;
    EXPECT_TRUE(runProgram("/bin/true", {}, &error));
    EXPECT_FALSE(runProgram("/bin/sh", {"-c", "exit 7"}, &error));
    EXPECT_EQ(error, "ended with exit status 7");
    EXPECT_FALSE(runProgram("/no/such/program", {}, &error));
    EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
}

// Folder a holds a plain file without execute permission and b a directory, so the search for tool
// must pass both and reach c. The search path is handed in, which leaves the process's own PATH
// out of it.
TEST(FindProgram, SearchesThePathInOrderAndSkipsWhatCannotRun) {
    const fs::path root = fs::temp_directory_path() / ("tolvin-path-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* sub : {"a", "b", "c"}) fs::create_directories(root / sub);
    std::ofstream(root / "a" / "tool") << "not executable";
    fs::create_directories(root / "b" / "tool");   // a folder of that name
    writeScript(root / "c" / "tool", "exit 0\n");
    writeScript(root / "a" / "other", "exit 0\n");
    const std::string path = (root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string();

    EXPECT_EQ(findProgram("tool", path.c_str()), (root / "c" / "tool").string());
    EXPECT_EQ(findProgram("other", path.c_str()), (root / "a" / "other").string());
    EXPECT_EQ(findProgram("missing", path.c_str()), "");
    EXPECT_EQ(findProgram("tool", ""), "") << "an empty PATH is the current folder only";
    EXPECT_EQ(findProgram("tool", nullptr), "");
    // A name containing a slash is taken as a path and needs no search list.
    EXPECT_EQ(findProgram((root / "c" / "tool").c_str(), nullptr), (root / "c" / "tool").string());
    // There is no fixture to clean up here; the checks are EXPECTs, so this line is reached even
    // when one fails.
    fs::remove_all(root);
}

// Times are in nanoseconds and cut to whole seconds: 72.5 s prints as 1:12. A zero scene, scene
// count or total drops its part of the line.
TEST(VideoText, ProgressLineAndFormats) {
    constexpr std::uint64_t s = 1000000000ull;
    EXPECT_EQ(formatProgress(6, 14, 72 * s + s / 2, 272 * s), "recording: scene 6 of 14, 1:12 of 4:32");
    EXPECT_EQ(formatProgress(0, 14, 5 * s, 0), "recording: 0:05");
    EXPECT_EQ(formatProgress(3, 0, 601 * s, 0), "recording: scene 3, 10:01");

    struct Case {
        const char* path;
        const char* description;
    };
    // The ending is matched regardless of case and after a folder, but needs both a dot and a name
    // before it: .mp4 and mp4 alone have no format.
    const Case cases[] = {{"tolvin.mp4", "H.264 and AAC"}, {"a/B.MOV", "H.264 and AAC"},
                          {"x.mkv", "H.264 and Opus"},     {"x.webm", "VP9 and Opus"},
                          {"x.avi", nullptr},              {".mp4", nullptr},
                          {"mp4", nullptr}};
    for (const Case& c : cases) {
        const VideoFormat* format = videoFormatFor(c.path);
        if (!c.description) {
            EXPECT_EQ(format, nullptr) << c.path;
        } else {
            ASSERT_NE(format, nullptr) << c.path;
            EXPECT_STREQ(format->description, c.description) << c.path;
        }
    }
}

TEST(VideoText, OtherModeSizesAreResampledAndTextModeIsBlack) {
    std::uint8_t dac[768] = {};
    dac[3] = 63;   // colour 1 red
    // 640 x 400: colour 1 on odd columns only, so taking every second pixel from 0 gives none.
    std::vector<std::uint8_t> pixels(640 * 400, 0);
    // Colour 1 sits where x and y are both even, exactly the pixels a 2:1 reduction from (0, 0)
    // picks: target (5, 7) reads source (10, 14). Starting one pixel off or blending neighbours
    // would break the all-red result.
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = (x % 2 == 0 && y % 2 == 0) ? 1 : 0;
    }
    // The filler 9 is neither 255 nor 0, so a pixel left unwritten is noticed.
    std::vector<std::uint8_t> rgb(320 * 200 * 3, 9);
    scanoutToRgb24(ScanoutView{pixels.data(), 640, 400, 640}, dac, rgb.data());
    for (std::size_t i = 0; i < rgb.size(); i += 3) ASSERT_EQ(rgb[i], 255) << i / 3;
    // An empty view has no pixels to read, yet the whole target must be overwritten with black;
    // any red left from the call before would spoil the count.
    scanoutToRgb24(ScanoutView{}, dac, rgb.data());
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0), static_cast<std::ptrdiff_t>(rgb.size()));
}

}  // namespace
