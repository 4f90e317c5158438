// SPDX-License-Identifier: MIT
// tolvin-obj2kob: a Wavefront OBJ file made into a KOB object for the 3D engine.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/obj2kob/conversion.h"

using namespace tolvin;

namespace {

constexpr const char* usage =
    "usage: tolvin-obj2kob [options] INPUT.obj OUTPUT.kob\n"
    "Reads the vertices, texture coordinates and faces of INPUT.obj and writes them as a KOB\n"
    "object, with face and vertex normals worked out from the faces, for loadObject.\n"
    "  --centre        move the object's bounding box to be centred on the origin\n"
    "  --scale FACTOR  scale the object by FACTOR (after --centre)\n"
    "  --radius R      scale the object so that its farthest vertex lies R from the origin\n"
    "  --help          show this text\n";

// Returns 2, the exit status for a bad command line, so that main can return the call itself; a
// failed conversion gives 1.
int refuse(const std::string& why) {
    std::fprintf(stderr, "tolvin-obj2kob: %s\n%s", why.c_str(), usage);
    return 2;
}

// The number must fill the whole text: "2.5" passes, while "2.5x" stops at the x and is refused.
// from_chars also accepts "inf" and "nan", hence the isfinite test.
bool positiveNumber(std::string_view text, double* value) {
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return fault == std::errc() && end == text.data() + text.size() && std::isfinite(*value) && *value > 0;
}

}  // namespace

int main(int argc, char** argv) {
    obj2kob::Placement placement;
    // Shared by --scale and --radius, so giving both, or either one twice, is refused.
    bool scaled = false;
    std::string files[2];
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes effect when the loop reaches it: a fault in an earlier argument is refused first,
        // and later arguments are not looked at.
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--centre") {
            placement.centre = true;
        } else if (arg == "--scale" || arg == "--radius") {
            if (i + 1 >= argc) return refuse(std::string(arg) + " needs a number");
            double value = 0;
            // Stepping i here consumes the number, so the loop does not take it for a file name,
            // and argv[i] in the message below is the refused text.
            if (!positiveNumber(argv[++i], &value)) {
                return refuse(std::string(arg) + " takes a positive number, not '" + argv[i] + "'");
            }
            if (scaled) return refuse("--scale and --radius are one choice: give one of them, once");
            scaled = true;
            (arg == "--scale" ? placement.scale : placement.radius) = value;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as a file name. A file
            // whose name starts with a dash can be given as "./-name.obj".
            return refuse("unknown option " + std::string(arg));
        } else if (fileCount < 2) {
            // Options may stand before, between or after the names; only the order of the two
            // names matters, input first.
            files[fileCount++] = std::string(arg);
        } else {
            return refuse("one input and one output, not more");
        }
    }
    if (fileCount < 2) return refuse(fileCount == 0 ? "no input file" : "no output file");

    obj2kob::Converted converted;
    std::string error;
    if (!obj2kob::convertObjToKob(files[0], files[1], placement, &converted, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu %s, %zu %s\n", files[1].c_str(), converted.vertices,
                converted.vertices == 1 ? "vertex" : "vertices", converted.triangles,
                converted.triangles == 1 ? "triangle" : "triangles");
    return 0;
}
