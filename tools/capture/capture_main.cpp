// tolvin-capture: runs the demo on the virtual clock and records what it shows and plays.
// The options belong to the recorder; the demo itself still reads none.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "driver/demo.h"
#include "driver/timeline.h"
#include "gfxlib/recorder.h"

namespace {

constexpr const char* usage =
    "usage: tolvin-capture [options]\n"
    "Runs the demo from the current directory on a virtual clock (100 ticks and 70 retraces\n"
    "per virtual second) and records it.\n"
    "  --setup accept|cancel  answer to the sound set-up screen (default accept)\n"
    "  --esc-at TICK          press Esc when TickCount reaches TICK, and hold it\n"
    "  --frames DIR           write shown frames as DIR/frame-NNNNNN.png\n"
    "  --every N              with --frames, only every Nth shown frame (default 1)\n"
    "  --wav FILE             write the music as a WAV file\n"
    "  --trace FILE           one line per shown frame: frame, TickCount, SyncValue,\n"
    "                         FNV-1a 64 of the shown picture, FNV-1a 64 of the DAC;\n"
    "                         and \"scene N tick T\" as each scene begins\n"
    "  --max-ticks N          give up with exit code 3 if the demo is still running at tick N\n"
    "  --help                 show this text\n";

[[noreturn]] void badUsage(const std::string& why) {
    std::fprintf(stderr, "tolvin-capture: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

std::int64_t parseCount(const char* option, const char* text, std::int64_t least) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < least || value > 0x7FFFFFFF) {
        badUsage(std::string(option) + " needs a whole number from " + std::to_string(least) +
                 ", not \"" + text + "\"");
    }
    return value;
}

RecorderOptions parseOptions(int argc, char** argv) {
    RecorderOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            const bool known = option == "--setup" || option == "--esc-at" || option == "--frames" ||
                               option == "--every" || option == "--wav" || option == "--trace" ||
                               option == "--max-ticks";
            badUsage(known ? option + " needs a value" : "unknown option \"" + option + "\"");
        }
        const char* value = argv[++i];
        if (option == "--setup") {
            if (std::strcmp(value, "accept") == 0) {
                options.setup = 1;
            } else if (std::strcmp(value, "cancel") == 0) {
                options.setup = -1;
            } else {
                badUsage(std::string("--setup takes accept or cancel, not \"") + value + "\"");
            }
        } else if (option == "--esc-at") {
            options.escAtTick = parseCount("--esc-at", value, 0);
        } else if (option == "--frames") {
            options.framesDir = value;
        } else if (option == "--every") {
            options.every = static_cast<int>(parseCount("--every", value, 1));
        } else if (option == "--wav") {
            options.wavPath = value;
        } else if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--max-ticks") {
            options.maxTicks = parseCount("--max-ticks", value, 0);
        } else {
            --i;
            badUsage("unknown option \"" + option + "\"");
        }
    }
    if (!options.framesDir.empty()) {
        struct stat info {};
        if (stat(options.framesDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            badUsage("--frames: \"" + options.framesDir + "\" is not a folder");
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const RecorderOptions options = parseOptions(argc, argv);
    std::string error;
    if (!recorderStart(options, &error)) {
        std::fprintf(stderr, "tolvin-capture: %s\n", error.c_str());
        return 2;
    }
    sceneObserver = recorderMarkScene;
    runDemo();
}
