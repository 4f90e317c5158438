// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/clock.h"
#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "hosts/recorder/recorder.h"
#include "gfxlib/scanout.h"
#include "hosts/recorder/frame_hash.h"
#include "gfxlib/video.h"
#include "sound/audio_host.h"
#include "hosts/recorder/audio_recorder.h"

using namespace tolvin;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint64_t> tickTimes;

void recordTick() {
    tickTimes.push_back(recorderNanoseconds());
    onTimerTick();
}

std::vector<std::size_t> fillSizes;
std::vector<std::uint64_t> framesBeforeTick;

void countingFill(void* out, std::size_t bytes) {
    fillSizes.push_back(bytes);
    std::memset(out, 0x11, bytes);
}

void tickAfterAudio() {
    framesBeforeTick.push_back(recorderAudioFrames());
    onTimerTick();
}

class VirtualHost : public ::testing::Test {
protected:
    void SetUp() override {
        recorderReset();
        TickCount = 0;
        SyncValue = 0;
        frameTick = 0;
        lastScanCode = 0;
        tickTimes.clear();
        fillSizes.clear();
        framesBeforeTick.clear();
        folder = fs::temp_directory_path() / ("tolvin-hosts-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        host::keySource(false);
        recorderReset();
        if (currentMode != modeText) videoClose();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(VirtualHost, RetraceReturnsOnTheSeventyHertzGrid) {
    for (std::uint64_t k = 1; k <= 140; ++k) {
        host::waitRetrace();
        ASSERT_EQ(recorderNanoseconds(), k * 1000000000 / 70) << "retrace " << k;
    }
    // With no timer running, a busy wait still moves on, one retrace at a time.
    host::idle();
    EXPECT_EQ(recorderNanoseconds(), 141ull * 1000000000 / 70);
}

TEST_F(VirtualHost, TimerTicksAtExactlyOneHundredHertz) {
    ASSERT_TRUE(host::startTimer(10000000, recordTick));
    EXPECT_FALSE(host::startTimer(10000000, recordTick)) << "one timer at a time";
    // Idle passes every event: 100 ticks and 70 retraces in a second, of which 10 fall together
    // (every 1/10 s).
    int passes = 0;
    while (recorderNanoseconds() < 1000000000) {
        host::idle();
        ++passes;
    }
    ASSERT_EQ(tickTimes.size(), 100u);
    for (std::size_t k = 0; k < tickTimes.size(); ++k) EXPECT_EQ(tickTimes[k], (k + 1) * 10000000);
    EXPECT_EQ(passes, 160);
    EXPECT_EQ(TickCount.load(), 100);

    // Ticks that fall inside a retrace wait are all delivered before it returns.
    host::waitRetrace();
    host::waitRetrace();
    EXPECT_EQ(TickCount.load(), 102);   // 1.0 s + 2/70 s = 1.0286 s
    host::stopTimer();
    host::waitRetrace();
    EXPECT_EQ(TickCount.load(), 102);
}

TEST_F(VirtualHost, AudioIsPulledBeforeEveryTick) {
    std::string error;
    ASSERT_TRUE(audiohost::open(0, audiohost::Format{}, countingFill, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    while (TickCount.load() < 50) host::idle();
    ASSERT_EQ(fillSizes.size(), 50u);
    for (std::size_t size : fillSizes) EXPECT_EQ(size, 441u * 4);
    for (std::size_t k = 0; k < framesBeforeTick.size(); ++k) EXPECT_EQ(framesBeforeTick[k], (k + 1) * 441);
}

TEST_F(VirtualHost, AudioAtRatesThatDoNotDivideTheTickLosesNoFrame) {
    std::string error;
    ASSERT_TRUE(audiohost::open(-1, audiohost::Format{22050, 1, 8}, countingFill, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    while (TickCount.load() < 100) host::idle();
    std::size_t total = 0;
    for (std::size_t size : fillSizes) {
        EXPECT_TRUE(size == 220 || size == 221) << size;
        total += size;
    }
    EXPECT_EQ(total, 22050u);
    // A tick owes only the frames that are wholly due by its end: 220.5 a tick is 220 after the
    // first, 441 after the second, never a frame before its time.
    ASSERT_EQ(framesBeforeTick.size(), 100u);
    for (std::size_t k = 0; k < framesBeforeTick.size(); ++k)
        EXPECT_EQ(framesBeforeTick[k], (k + 1) * 22050 / 100) << "after tick " << k + 1;
}

TEST_F(VirtualHost, AudioRefusesBadDevicesAndFormats) {
    std::string error;
    EXPECT_FALSE(audiohost::open(1, audiohost::Format{}, countingFill, &error));
    EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
    EXPECT_FALSE(audiohost::open(0, audiohost::Format{44100, 3, 16}, countingFill, &error));
    EXPECT_FALSE(audiohost::open(0, audiohost::Format{44100, 2, 24}, countingFill, &error));
    EXPECT_FALSE(audiohost::open(0, audiohost::Format{0, 2, 16}, countingFill, &error));
    EXPECT_NE(error.find("unsupported audio format"), std::string::npos) << error;
    ASSERT_TRUE(audiohost::open(0, audiohost::Format{}, countingFill, &error));
    EXPECT_FALSE(audiohost::open(0, audiohost::Format{}, countingFill, &error));
    EXPECT_EQ(audiohost::deviceNames(), std::vector<std::string>{"Recorder"});
}

TEST_F(VirtualHost, ScriptedEscGoesDownAtItsTickAndStays) {
    RecorderOptions options;
    options.escAtTick = 5;
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    // Without a key source, the press waits.
    while (TickCount.load() < 6) host::idle();
    EXPECT_EQ(lastScanCode.load(), 0);
    host::keySource(true);
    EXPECT_EQ(lastScanCode.load(), scanEsc);
    EXPECT_EQ(keyDown[scanEsc].load(), 1);
    while (TickCount.load() < 20) host::idle();
    EXPECT_EQ(lastScanCode.load(), scanEsc) << "no break code may follow";
}

TEST_F(VirtualHost, ScriptedEscIsDeliveredOnTheTickItNames) {
    RecorderOptions options;
    options.escAtTick = 7;
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    host::keySource(true);
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    while (TickCount.load() < 6) host::idle();
    EXPECT_EQ(lastScanCode.load(), 0);
    while (TickCount.load() < 7) host::idle();
    EXPECT_EQ(lastScanCode.load(), scanEsc);
}

TEST_F(VirtualHost, SlowFramesApplyEveryTickOnce) {
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    // A frame that waits for three retraces spans 4 or 5 ticks of 1/100 s.
    std::vector<std::int32_t> perFrame;
    std::int32_t steps = 0;
    frameTick = TickCount.load();
    const std::int32_t first = frameTick;
    for (int frame = 0; frame < 60; ++frame) {
        std::int32_t thisFrame = 0;
        playFrame([] { for (int i = 0; i < 3; ++i) host::waitRetrace(); },
                  [&] { ++thisFrame; ++steps; });
        perFrame.push_back(thisFrame);
    }
    // Each frame applies the ticks that passed while the previous one drew: 3/70 s after a tick
    // ends 3 to 5 ticks later. The first frame only waited for one.
    EXPECT_EQ(perFrame[0], 1);
    for (std::size_t i = 1; i < perFrame.size(); ++i) {
        EXPECT_TRUE(perFrame[i] >= 3 && perFrame[i] <= 5) << "frame " << i << ": " << perFrame[i];
    }
    EXPECT_EQ(steps, frameTick - first) << "a tick lost or applied twice";

    // A frame that draws nothing waits for the next tick: after the backlog of the last slow
    // frame, one step each, never none.
    for (int frame = 0; frame < 10; ++frame) {
        std::int32_t thisFrame = 0;
        playFrame([] {}, [&] { ++thisFrame; });
        if (frame == 0) {
            EXPECT_GE(thisFrame, 3);
        } else {
            EXPECT_EQ(thisFrame, 1);
        }
    }
}

// The trace's hash is XXH3-64 with seed 0, so any xxHash tool checks it: its value for no bytes
// is the published one, and a picture with a wide pitch hashes as its rows end to end.
TEST_F(VirtualHost, TraceHashIsXxh3OfTheVisibleRows) {
    EXPECT_EQ(hashBytes("", 0), 0x2d06800538d394c2ull);
    std::vector<std::uint8_t> wide(8 * 3), packed;
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint8_t>(i * 37 + 1);
    for (int y = 0; y < 3; ++y) packed.insert(packed.end(), wide.begin() + y * 8, wide.begin() + y * 8 + 5);
    EXPECT_EQ(hashScanout(ScanoutView{wide.data(), 5, 3, 8}), hashBytes(packed.data(), packed.size()));
    EXPECT_NE(hashScanout(ScanoutView{wide.data(), 5, 3, 8}), hashScanout(ScanoutView{wide.data(), 5, 2, 8}));
}

// Reads a PNG back as RGB rows.
bool readPng(const fs::path& path, int* width, int* height, std::vector<std::uint8_t>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb->resize(PNG_IMAGE_SIZE(image));
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

TEST_F(VirtualHost, ShownFramesGoToTheTraceAndToPngFiles) {
    RecorderOptions options;
    options.framesDir = folder.string();
    options.every = 2;
    options.tracePath = (folder / "trace.txt").string();
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));

    setColor(1, 63, 32, 0);
    std::vector<std::uint64_t> hashes;
    for (int frame = 0; frame < 3; ++frame) {
        std::memset(backBuffer, 0, 64000);
        backBuffer[frame * 321] = 1;   // a dot down the diagonal, one step per frame
        showFrame();
        hashes.push_back(hashScanout(visibleScreen()));
    }
    EXPECT_NE(hashes[0], hashes[1]);
    ASSERT_TRUE(recorderFinish());

    std::ifstream trace(options.tracePath);
    const std::string dacHash = [] {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx",
                      static_cast<unsigned long long>(hashBytes(dacTable, sizeof dacTable)));
        return std::string(text);
    }();
    // showFrame waits for a retrace: frames at 1/70, 2/70, 3/70 s, that is ticks 1, 2, 4.
    const int ticks[3] = {1, 2, 4};
    for (int frame = 0; frame < 3; ++frame) {
        std::string line;
        ASSERT_TRUE(std::getline(trace, line));
        char expected[96];
        std::snprintf(expected, sizeof expected, "%d %d 0 %016llx %s", frame, ticks[frame],
                      static_cast<unsigned long long>(hashes[frame]), dacHash.c_str());
        EXPECT_EQ(line, expected);
    }

    EXPECT_TRUE(fs::exists(folder / "frame-000000.png"));
    EXPECT_FALSE(fs::exists(folder / "frame-000001.png"));
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(readPng(folder / "frame-000002.png", &width, &height, &rgb));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    const std::size_t dot = (2 * 320 + 2) * 3;
    EXPECT_EQ(rgb[dot], 255);
    EXPECT_EQ(rgb[dot + 1], 130);   // 32 << 2 | 32 >> 4
    EXPECT_EQ(rgb[dot + 2], 0);
    EXPECT_EQ(rgb[0], dacTo8Bit(dacTable[0]));
    // An indexed picture: IHDR's colour type (byte 25 of the file) is 3, a palette.
    std::ifstream png(folder / "frame-000002.png", std::ios::binary);
    std::vector<char> head(26);
    ASSERT_TRUE(png.read(head.data(), 26));
    EXPECT_EQ(head[25], 3);
}

// Frames are encoded side by side but written in their order: a long run of them all arrive,
// each with its own picture.
TEST_F(VirtualHost, ManyFramesAreWrittenEachWithItsOwnPicture) {
    RecorderOptions options;
    options.framesDir = folder.string();
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    setColor(1, 63, 63, 63);
    constexpr int frames = 40;
    for (int frame = 0; frame < frames; ++frame) {
        std::memset(backBuffer, 0, 64000);
        backBuffer[frame] = 1;
        showFrame();
    }
    ASSERT_TRUE(recorderFinish());
    for (int frame = 0; frame < frames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(readPng(folder / name, &width, &height, &rgb)) << name;
        for (int x = 0; x < frames; ++x) EXPECT_EQ(rgb[static_cast<std::size_t>(x) * 3], x == frame ? 255 : 0) << name;
    }
}

// The retrace files are what a monitor shows at every 1/70 s: a palette change with no new
// frame appears at the next retrace, and a retrace before the first frame shows the blank screen.
TEST_F(VirtualHost, EveryRetraceIsWrittenAsTheMonitorShowsIt) {
    RecorderOptions options;
    options.retracesDir = folder.string();
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    ASSERT_EQ(videoInit(mode13h, 0), 0);
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    setColor(1, 63, 0, 0);
    std::memset(backBuffer, 0, 64000);
    backBuffer[0] = 1;
    showFrame();              // on the screen from retrace 1
    waitRetrace();
    setColor(1, 0, 0, 63);    // no new frame: the monitor shows the same pixels in blue
    waitRetrace();
    waitRetrace();
    ASSERT_TRUE(recorderFinish());

    const int firstPixel[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}};
    for (int retrace = 0; retrace < 4; ++retrace) {
        char name[32];
        std::snprintf(name, sizeof name, "retrace-%06d.png", retrace);
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(readPng(folder / name, &width, &height, &rgb)) << name;
        ASSERT_EQ(width, 320);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[static_cast<std::size_t>(c)], firstPixel[retrace][c]) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "retrace-000004.png"));   // its time has not passed
    EXPECT_FALSE(fs::exists(folder / "frame-000000.png"));     // shown frames are another series
}

TEST_F(VirtualHost, WavFileHoldsEveryRenderedFrame) {
    RecorderOptions options;
    options.wavPath = (folder / "music.wav").string();
    std::string error;
    ASSERT_TRUE(recorderStart(options, &error)) << error;
    ASSERT_TRUE(audiohost::open(0, audiohost::Format{}, countingFill, &error)) << error;
    ASSERT_TRUE(host::startTimer(10000000, tickAfterAudio));
    while (TickCount.load() < 100) host::idle();
    ASSERT_TRUE(recorderFinish());

    std::ifstream file(options.wavPath, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 44100 * 4);
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 44100 * 4);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1);          // PCM
    EXPECT_EQ(u16(22), 2);          // stereo
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u * 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 44100u * 4);
    EXPECT_EQ(bytes[44], 0x11);
    EXPECT_EQ(bytes.back(), 0x11);
}

TEST_F(VirtualHost, UnwritableOutputsAreReported) {
    RecorderOptions options;
    options.tracePath = (folder / "missing" / "trace.txt").string();
    std::string error;
    EXPECT_FALSE(recorderStart(options, &error));
    EXPECT_NE(error.find("trace.txt"), std::string::npos) << error;

    recorderReset();
    options = RecorderOptions{};
    options.wavPath = (folder / "missing" / "music.wav").string();
    // Refused at the start, before the run, no longer when the audio opens in its middle.
    EXPECT_FALSE(recorderStart(options, &error));
    EXPECT_NE(error.find("music.wav"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(Scanout, ColoursGoThroughTheDacAndRowsKeepTheirPitch) {
    // Two rows of three pixels in rows four bytes apart; the fourth byte is not picture.
    const std::uint8_t pixels[8] = {0, 1, 2, 9, 2, 1, 0, 9};
    std::uint8_t dac[768] = {};
    const std::uint8_t colours[9] = {0, 0, 0, 63, 32, 1, 16, 63, 48};
    std::memcpy(dac, colours, sizeof colours);
    std::uint32_t argb[256];
    dacToArgb(dac, argb);
    EXPECT_EQ(argb[1], 0xFFFF8204u);   // 63 -> 255, 32 -> 130, 1 -> 4
    EXPECT_EQ(argb[2], 0xFF41FFC3u);   // 16 -> 65, 48 -> 195

    std::uint32_t target[2][4];
    std::memset(target, 0xAB, sizeof target);
    scanoutToArgb(ScanoutView{pixels, 3, 2, 4}, argb, target, sizeof target[0]);
    EXPECT_EQ(target[0][0], argb[0]);
    EXPECT_EQ(target[0][2], argb[2]);
    EXPECT_EQ(target[1][0], argb[2]);
    EXPECT_EQ(target[1][2], argb[0]);
    EXPECT_EQ(target[0][3], 0xABABABABu) << "written past the picture's width";

    // The hash covers the picture, not the bytes between rows.
    const std::uint8_t other[8] = {0, 1, 2, 7, 2, 1, 0, 7};
    EXPECT_EQ(hashScanout(ScanoutView{pixels, 3, 2, 4}), hashScanout(ScanoutView{other, 3, 2, 4}));
    EXPECT_NE(hashScanout(ScanoutView{pixels, 3, 2, 4}), hashScanout(ScanoutView{pixels, 3, 1, 4}));
}

}  // namespace

namespace {

// A program on the library finds out at recorderStart, before any work, that an output cannot
// be made, as the recorder's own command line does.
TEST(RecorderStart, RefusesOutputsItCannotMakeBeforeDoingAnything) {
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "tolvin-no-such-folder" / "x";
    struct Case {
        RecorderOptions options;
        const char* says;
    };
    Case cases[4];
    cases[0].options.framesDir = missing.string();
    cases[0].says = "cannot write the frames into this folder: No such file or directory";
    cases[1].options.retracesDir = missing.string();
    cases[1].says = "cannot write the retraces into this folder";
    cases[2].options.wavPath = (missing / "music.wav").string();
    cases[2].says = "cannot create the WAV file";
    cases[3].options.tracePath = std::filesystem::temp_directory_path().string();   // a folder
    cases[3].says = "cannot create the trace";
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(recorderStart(c.options, &error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        recorderReset();
    }
}

}  // namespace
