// SPDX-License-Identifier: MIT
// The whole timeline through the recorder, on the real data.dat and tolvin.xm: the scenes in
// their order at their ticks, the named moments where the song is composed to meet them, the
// normal end, Esc in every scene, and a song without sync marks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "farewell.h"
#include "gfxlib/scanout.h"
#include "hosts/recorder/frame_hash.h"
#include "recorder_run.h"
#include "tools/compose/cue_sheet.h"

using namespace tolvin;

using namespace compose;

namespace fs = std::filesystem;

namespace {

const fs::path buildDir = TOLVIN_BUILD_DIR;

using demotest::farewell;

using demotest::slurp;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    const std::string text = slurp(path);
    return {text.begin(), text.end()};
}

// One shown frame of the recorder's trace.
struct TracedFrame {
    long frame = 0;
    long tick = 0;
    long sync = 0;
    std::string screenHash;
    std::string paletteHash;
};

// A scene as the timeline announced it.
struct SceneStart {
    int scene = 0;
    long tick = 0;
};

// A named moment as the timeline announced it.
struct TracedMoment {
    std::string name;
    long tick = 0;
};

struct Trace {
    std::vector<TracedFrame> frames;
    std::vector<SceneStart> scenes;
    std::vector<TracedMoment> moments;
};

Trace parseTrace(const fs::path& path) {
    Trace trace;
    std::istringstream lines(slurp(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "scene") {
            SceneStart start;
            std::string tickWord;
            fields >> start.scene >> tickWord >> start.tick;
            trace.scenes.push_back(start);
        } else if (first == "moment") {
            TracedMoment moment;
            std::string tickWord;
            fields >> moment.name >> tickWord >> moment.tick;
            trace.moments.push_back(moment);
        } else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
            TracedFrame frame;
            frame.frame = std::stol(first);
            fields >> frame.tick >> frame.sync >> frame.screenHash >> frame.paletteHash;
            trace.frames.push_back(frame);
        }
    }
    return trace;
}

struct Recording {
    int exitCode = -1;
    std::string out;
    std::string err;
    Trace trace;
};

// A working folder with the two data files, as the program expects to find them.
class DemoFolder {
public:
    DemoFolder() {
        path_ = fs::temp_directory_path() /
                ("tolvin-timeline-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::copy_file(buildDir / "data.dat", path_ / "data.dat");
        fs::copy_file(buildDir / "tolvin.xm", path_ / "tolvin.xm");
    }
    ~DemoFolder() { fs::remove_all(path_); }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    const fs::path& path() const { return path_; }

    Recording record(const std::string& options) const {
        const demotest::RecorderRun recorded = demotest::runRecorder(path_, "--trace trace.txt " + options);
        Recording run;
        run.exitCode = recorded.code;
        run.out = recorded.out;
        run.err = recorded.err;
        run.trace = parseTrace(path_ / "trace.txt");
        return run;
    }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

bool haveDemo(std::string* why) {
    for (const char* name : {"tolvin-capture", "data.dat", "tolvin.xm"}) {
        if (!fs::exists(buildDir / name)) {
            *why = std::string("build/") + name + " is missing; build the programs and data first";
            return false;
        }
    }
    return true;
}

#define REQUIRE_DEMO()                          \
    do {                                        \
        std::string why;                        \
        if (!haveDemo(&why)) GTEST_SKIP() << why; \
    } while (0)

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Turns every effect W of the module's pattern data into an empty effect; returns how many.
int stripSyncMarks(std::vector<std::uint8_t>* xm) {
    auto& d = *xm;
    const auto u16 = [&](size_t at) { return d.at(at) | d.at(at + 1) << 8; };
    const auto u32 = [&](size_t at) {
        return static_cast<size_t>(u16(at)) | static_cast<size_t>(u16(at + 2)) << 16;
    };
    const int patterns = u16(70);
    size_t at = 60 + u32(60);
    int stripped = 0;
    for (int p = 0; p < patterns; ++p) {
        const size_t headerLength = u32(at);
        const size_t packedSize = u16(at + 7);
        size_t cell = at + headerLength;
        const size_t end = cell + packedSize;
        while (cell < end) {
            const std::uint8_t lead = d.at(cell);
            std::uint8_t present = 0x1F;
            if (lead & 0x80) {
                present = lead & 0x1F;
                ++cell;
            }
            for (int field = 0; field < 5; ++field) {
                if (!(present & (1 << field))) continue;
                if (field == 3 && d.at(cell) == 32) {
                    d.at(cell) = 0;
                    // The parameter follows when present; an empty effect 0 with 0 does nothing.
                    if (present & 0x10) d.at(cell + 1) = 0;
                    ++stripped;
                }
                ++cell;
            }
        }
        at = end;
    }
    return stripped;
}

// The trace's hash of count equal bytes, as it hashes a one-colour frame or DAC.
std::uint64_t hashOfRepeated(std::uint8_t byte, int count) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), byte);
    return hashBytes(bytes.data(), bytes.size());
}

bool isBlack(const TracedFrame& frame) {
    return std::stoull(frame.screenHash, nullptr, 16) == hashOfRepeated(0, 64000);
}

// Every DAC component 0 (black) or 63 (white).
bool dacIsAll(const TracedFrame& frame, std::uint8_t component) {
    return std::stoull(frame.paletteHash, nullptr, 16) == hashOfRepeated(component, 768);
}

// The tick at which the song sends a sync value, from the cue sheet it is composed on.
long cueTick(int syncValue) {
    for (const Cue& cue : markCueSheet) {
        if (cue.syncValue == syncValue) return std::lround(cue.seconds * 100);
    }
    ADD_FAILURE() << "no cue for sync value " << syncValue;
    return 0;
}

// How far a line of the trace may fall from its time on the cue sheet: two frames. A moment is
// announced as the scene shows it, or sets it going (a fade's first light comes a step of 4 ticks
// after it begins); the cue sheet has the first frame or retrace that shows it.
constexpr long momentTolerance = 6;
constexpr long byMarks = 20;   // the song places a mark within 0.15 s of its cue
constexpr long slideOutTicks = 399;   // scene 13: from the centre to x = -40 at 0.1 a tick

// The tick the cue sheet gives a line of the trace ("scene 2", "moment firstLogoFalls"), or -1.
long cueSheetTick(const std::string& traced) {
    const double seconds = sceneCueSeconds(traced);
    return seconds < 0 ? -1 : std::lround(seconds * 100);
}

// Where each scene starts, in ticks, on the recorder's clock. Scenes that wait for a sync mark
// start where the song puts the mark; the others where the cue sheet has them, or where the
// motion after a mark takes them.
struct ExpectedScene {
    int scene;
    long firstTick;
    long tolerance;
    const char* onScreen;
};

ExpectedScene onTheCueSheet(int scene, const char* onScreen) {
    return {scene, cueSheetTick("scene " + std::to_string(scene)), momentTolerance, onScreen};
}

std::vector<ExpectedScene> expectedScenes() {
    return {
        {1, 0, 0, "the opening knot flying away over black, then the particle picture"},
        onTheCueSheet(2, "water over its background with the first logo"),
        onTheCueSheet(3, "the gyroscope spinning over the backdrop, the silhouette flying away"),
        {4, cueTick(6), byMarks, "the rotating and zooming picture"},
        onTheCueSheet(5, "the wobbling picture"),
        onTheCueSheet(6, "the textured tunnel"),
        onTheCueSheet(7, "the radial tunnel"),
        onTheCueSheet(8, "the camera flight over the backdrop"),
        onTheCueSheet(9, "the gimbal sinking in front of the backdrop"),
        onTheCueSheet(10, "the gimbal turning"),
        onTheCueSheet(11, "the band rising"),
        {12, cueTick(48), byMarks, "the text panel in front of the large object"},
        onTheCueSheet(13, "the ship sliding in"),
        {14, cueTick(96) + slideOutTicks, byMarks, "the bump-mapped picture"},
    };
}

const Recording& wholeRun() {
    static const Recording run = [] {
        DemoFolder folder;
        return folder.record("--max-ticks 40000");
    }();
    return run;
}

const SceneStart* findScene(const Trace& trace, int scene) {
    for (const SceneStart& start : trace.scenes) {
        if (start.scene == scene) return &start;
    }
    return nullptr;
}

}  // namespace

TEST(TimelineRun, EndsThroughExitDemoWithTheFarewellAfterTheLastScene) {
    REQUIRE_DEMO();
    const Recording& run = wholeRun();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(endsWith(run.out, farewell)) << run.out;
    EXPECT_EQ(run.out.find("eXiT"), run.out.rfind("eXiT"));
    ASSERT_FALSE(run.trace.frames.empty());
    const SceneStart* last = findScene(run.trace, 14);
    ASSERT_NE(last, nullptr);
    // The bump scene lasts 1024 ticks; the frame that sees the end is its last.
    EXPECT_GE(run.trace.frames.back().tick, last->tick + 1024 - 4);
    EXPECT_LE(run.trace.frames.back().tick, last->tick + 1024 + 4);
}

TEST(TimelineRun, PlaysTheScenesInOrderAtTheirTicks) {
    REQUIRE_DEMO();
    const Recording& run = wholeRun();
    const std::vector<ExpectedScene> expected = expectedScenes();
    ASSERT_EQ(run.trace.scenes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedScene& want = expected[i];
        const SceneStart& start = run.trace.scenes[i];
        SCOPED_TRACE(std::string("scene ") + std::to_string(want.scene) + ": " + want.onScreen);
        EXPECT_EQ(start.scene, want.scene);
        EXPECT_NEAR(start.tick, want.firstTick, want.tolerance);

        // Within its first two seconds the scene shows a moving, non-black picture.
        std::map<std::string, int> pictures;
        bool anyLit = false;
        for (const TracedFrame& frame : run.trace.frames) {
            if (frame.tick < start.tick || frame.tick > start.tick + 200) continue;
            ++pictures[frame.screenHash];
            anyLit = anyLit || !isBlack(frame);
        }
        EXPECT_TRUE(anyLit);
        EXPECT_GT(pictures.size(), 10u);
    }
}

// Every moment the scenes announce is on the cue sheet the song is composed on, announced once,
// and every line the cue sheet names is in the trace at its time: a moment moved in a scene, or
// on the sheet, leaves the music's phrase for it behind and fails here.
TEST(TimelineRun, TheMomentsMeetTheCueSheet) {
    REQUIRE_DEMO();
    const Trace& trace = wholeRun().trace;
    ASSERT_FALSE(trace.moments.empty());
    std::map<std::string, long> traced;
    for (const SceneStart& start : trace.scenes) traced["scene " + std::to_string(start.scene)] = start.tick;
    for (const TracedMoment& moment : trace.moments) {
        const std::string line = "moment " + moment.name;
        EXPECT_TRUE(traced.emplace(line, moment.tick).second) << line << " is announced twice";
        EXPECT_GE(cueSheetTick(line), 0) << line << " is on no cue of the cue sheet";
    }
    for (const SceneCue& cue : sceneCueSheet) {
        SCOPED_TRACE(std::string(cue.traced) + ", " + cue.what);
        const auto line = traced.find(cue.traced);
        if (line == traced.end()) {
            ADD_FAILURE() << "the trace has no such line";
            continue;
        }
        EXPECT_NEAR(line->second, std::lround(cue.seconds * 100), momentTolerance);
    }
}

long tracedMoment(const Trace& trace, const std::string& name) {
    for (const TracedMoment& moment : trace.moments) {
        if (moment.name == name) return moment.tick;
    }
    ADD_FAILURE() << "no moment " << name << " in the trace";
    return -1;
}

long firstTickWithSync(const Trace& trace, long value) {
    for (const TracedFrame& frame : trace.frames) {
        if (frame.sync >= value) return frame.tick;
    }
    return -1;
}

long lastFrameTickBefore(const Trace& trace, long tick) {
    long last = -1;
    for (const TracedFrame& frame : trace.frames) {
        if (frame.tick < tick) last = frame.tick;
    }
    return last;
}

// The first tick from which the picture stands still until the given tick.
long stillSince(const Trace& trace, long from, long until) {
    long since = -1;
    std::string still;
    for (const TracedFrame& frame : trace.frames) {
        if (frame.tick < from || frame.tick >= until) continue;
        if (frame.screenHash != still) {
            still = frame.screenHash;
            since = frame.tick;
        }
    }
    return since;
}

// The song's marks come when each scene's animation is done: no scene waits long on the music,
// and none is cut short.
TEST(TimelineRun, TheMarksComeWhenTheScenesAreReadyForThem) {
    REQUIRE_DEMO();
    const Trace& trace = wholeRun().trace;
    ASSERT_EQ(trace.scenes.size(), 14u);
    const auto sceneStart = [&](int scene) { return trace.scenes[scene - 1].tick; };
    constexpr long fadeTicks = 256;   // 64 steps of 4 ticks

    // The title, faded in after scene 1, is held at least a second before scene 2.
    EXPECT_GE(sceneStart(2) - (lastFrameTickBefore(trace, sceneStart(2)) + fadeTicks), 100);

    struct Wait {
        const char* what;
        long ready;   // when the picture has done what it shows before the mark
        long mark;    // when the mark is seen
        long least, most;
    };
    const long outOfView = stillSince(trace, firstTickWithSync(trace, 32), sceneStart(12));
    const Wait waits[] = {
        {"mark 6 after the fade-in of the rotating picture",
         lastFrameTickBefore(trace, sceneStart(4)) + fadeTicks, sceneStart(4), 0, 200},
        {"mark 32 after object 15 has risen (200 ticks) and spun a while",
         sceneStart(11) + 200, firstTickWithSync(trace, 32), 50, 210},
        {"mark 48 once object 15 has left the picture", outOfView, sceneStart(12), 0, 200},
        {"mark 96 after object 16 has reached the centre (500 ticks)", sceneStart(13) + 500,
         firstTickWithSync(trace, 96), 0, 200},
        {"mark 112 soon after the last scene starts, so the fade ends with it", sceneStart(14),
         firstTickWithSync(trace, 112), 0, 100},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.what);
        ASSERT_GE(wait.ready, 0);
        EXPECT_GE(wait.mark - wait.ready, wait.least);
        EXPECT_LE(wait.mark - wait.ready, wait.most);
    }
}

// Scene 1 brightens its palette to white and scene 3 darkens it to black, one step per frame's
// worth of ticks, scene 3 only from its moment on.
TEST(TimelineRun, TheFadesOfScenes1And3EndOnWhiteAndBlack) {
    REQUIRE_DEMO();
    const Trace& trace = wholeRun().trace;
    ASSERT_EQ(trace.scenes.size(), 14u);
    const long scene2 = trace.scenes[1].tick, scene3 = trace.scenes[2].tick,
               scene4 = trace.scenes[3].tick;
    const TracedFrame* lastOfScene1 = nullptr;
    const TracedFrame* firstOfScene3 = nullptr;
    const TracedFrame* firstDarker = nullptr;
    const TracedFrame* lastOfScene3 = nullptr;
    for (const TracedFrame& frame : trace.frames) {
        // Scene 1's frames come before the title's single frame, which has a black DAC.
        if (frame.tick < scene2 && !dacIsAll(frame, 0)) lastOfScene1 = &frame;
        if (frame.tick > scene3 && frame.tick < scene4) {
            if (!firstOfScene3) firstOfScene3 = &frame;
            if (!firstDarker && frame.paletteHash != firstOfScene3->paletteHash) firstDarker = &frame;
            lastOfScene3 = &frame;
        }
    }
    ASSERT_TRUE(lastOfScene1 && firstDarker && lastOfScene3);
    EXPECT_TRUE(dacIsAll(*lastOfScene1, 63));
    // The first step is announced as its palette is set, and shows in the next frame.
    const long fadeStarts = tracedMoment(trace, "spinningObjectsFade");
    EXPECT_GT(firstDarker->tick, fadeStarts);
    EXPECT_LE(firstDarker->tick, fadeStarts + 6);
    EXPECT_TRUE(dacIsAll(*lastOfScene3, 0));
    // 65 steps of 6 ticks, the last of which finds nothing left to darken.
    EXPECT_NEAR(lastOfScene3->tick, fadeStarts + 64 * 6, 6);
}

TEST(TimelineRun, EscInsideEverySceneEndsRightAfterThatFrame) {
    REQUIRE_DEMO();
    const Recording& whole = wholeRun();
    ASSERT_EQ(whole.trace.scenes.size(), 14u);
    std::vector<std::pair<std::string, long>> moments;
    for (const SceneStart& start : whole.trace.scenes) {
        moments.emplace_back("scene " + std::to_string(start.scene), start.tick + 60);
    }
    // The title's hold and the fade-in before scene 4 wait without drawing.
    moments.emplace_back("title hold", whole.trace.scenes[1].tick - 100);
    moments.emplace_back("fade before scene 4", whole.trace.scenes[3].tick - 150);
    for (const auto& [where, tick] : moments) {
        SCOPED_TRACE(where + " at tick " + std::to_string(tick));
        DemoFolder folder;
        const Recording run = folder.record("--esc-at " + std::to_string(tick) + " --max-ticks 40000");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(endsWith(run.out, farewell));
        ASSERT_FALSE(run.trace.frames.empty());
        // A frame that began before the key may still be shown; nothing after it.
        EXPECT_LE(run.trace.frames.back().tick, tick + 4);
    }
}

TEST(TimelineRun, ASongWithoutSyncMarksHoldsTheFirstScene) {
    REQUIRE_DEMO();
    DemoFolder folder;
    std::vector<std::uint8_t> song = readBytes(folder.path() / "tolvin.xm");
    ASSERT_GT(stripSyncMarks(&song), 0);
    {
        std::ofstream out(folder.path() / "tolvin.xm", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    const Recording run = folder.record("--max-ticks 3000");
    EXPECT_EQ(run.exitCode, 3) << "the recorder's tick guard should have ended the run";
    ASSERT_EQ(run.trace.scenes.size(), 1u);
    EXPECT_EQ(run.trace.scenes[0].scene, 1);
    ASSERT_FALSE(run.trace.frames.empty());
    EXPECT_GE(run.trace.frames.back().tick, 2990);
    for (const TracedFrame& frame : run.trace.frames) ASSERT_EQ(frame.sync, 0);
    EXPECT_EQ(run.out.find("eXiT"), std::string::npos);
}
