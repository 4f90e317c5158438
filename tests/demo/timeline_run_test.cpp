// The whole timeline through the recorder, on the real data.dat and tolvin.xm: the scenes in
// their order at their ticks, the normal end, Esc in every scene, and a song without sync marks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path buildDir = TOLVIN_BUILD_DIR;

const std::string farewell =
    "eXiT tO heLL........\n\n"
    "Credits :\n"
    " \342\226\240 Code         : rUnDeL\n"
    " \342\226\240 Music        : DORNBEK\n"
    " \342\226\240 Sound System : MIDAS by Sahara Surfers\n\n";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    const std::string text = readText(path);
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

struct Trace {
    std::vector<TracedFrame> frames;
    std::vector<SceneStart> scenes;
};

Trace parseTrace(const fs::path& path) {
    Trace trace;
    std::istringstream lines(readText(path));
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
        const std::string command = "cd '" + path_.string() + "' && '" +
                                    (buildDir / "tolvin-capture").string() +
                                    "' --trace trace.txt " + options +
                                    " > out.txt 2> err.txt < /dev/null";
        const int status = std::system(command.c_str());
        Recording run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readText(path_ / "out.txt");
        run.err = readText(path_ / "err.txt");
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

// The 64-bit FNV-1a hash of an all-black 320 x 200 frame, as the trace writes screen hashes.
std::uint64_t blackFrameHash() {
    std::uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < 64000; ++i) hash = (hash ^ 0u) * 1099511628211ull;
    return hash;
}

bool isBlack(const TracedFrame& frame) {
    return std::stoull(frame.screenHash, nullptr, 16) == blackFrameHash();
}

// Where each scene starts, in ticks, on the recorder's clock. Scenes that wait for a sync mark
// start where the song puts the mark; the others follow from the ticks and motions of the
// scenes before them.
struct ExpectedScene {
    int scene;
    long firstTick;
    const char* onScreen;
};

const ExpectedScene expectedScenes[] = {
    {1, 0, "object 8 flying away over black, then the particle picture"},
    {2, 1200, "water over its background with the first logo"},
    {3, 2184, "objects 0 and 1 spinning over the backdrop, the silhouette flying away"},
    {4, 4100, "the rotating and zooming picture"},
    {5, 6150, "the wobbling picture"},
    {6, 7247, "the textured tunnel"},
    {7, 10235, "the radial tunnel"},
    {8, 11335, "the camera flight over the backdrop"},
    {9, 13575, "object 12 sinking in front of the backdrop"},
    {10, 14147, "object 12 turning"},
    {11, 14912, "object 15 rising"},
    {12, 15950, "the text panel in front of the large object"},
    {13, 25000, "object 16 sliding in"},
    {14, 26000, "the bump-mapped picture"},
};
constexpr long startTolerance = 6;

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
    ASSERT_EQ(run.trace.scenes.size(), std::size(expectedScenes));
    for (size_t i = 0; i < std::size(expectedScenes); ++i) {
        const ExpectedScene& expected = expectedScenes[i];
        const SceneStart& start = run.trace.scenes[i];
        SCOPED_TRACE(std::string("scene ") + std::to_string(expected.scene) + ": " + expected.onScreen);
        EXPECT_EQ(start.scene, expected.scene);
        EXPECT_NEAR(start.tick, expected.firstTick, startTolerance);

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

TEST(TimelineRun, EscInsideEverySceneEndsRightAfterThatFrame) {
    REQUIRE_DEMO();
    const Recording& whole = wholeRun();
    ASSERT_EQ(whole.trace.scenes.size(), std::size(expectedScenes));
    std::vector<std::pair<std::string, long>> moments;
    for (const SceneStart& start : whole.trace.scenes) {
        moments.emplace_back("scene " + std::to_string(start.scene), start.tick + 60);
    }
    // The title's hold and the fade-in before scene 4 wait without drawing.
    moments.emplace_back("title hold", 1100);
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
