// The whole timeline through the recorder, on the real data.dat and tolvin.xm: the scenes in
// their order at their ticks, the normal end, Esc in every scene, and a song without sync marks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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

struct Run {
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

    Run record(const std::string& options) const {
        const std::string command = "cd '" + path_.string() + "' && '" +
                                    (buildDir / "tolvin-capture").string() +
                                    "' --trace trace.txt " + options +
                                    " > out.txt 2> err.txt < /dev/null";
        const int status = std::system(command.c_str());
        Run run;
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

}  // namespace
