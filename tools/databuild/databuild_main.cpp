// SPDX-License-Identifier: MIT
// tolvin-databuild: writes data.dat, deterministically, and a contact sheet for review.
//   tolvin-databuild --out FILE [--contact FILE.png] [--report FILE]
//                    [--heavy-font FILE] [--sans-font FILE]
// The fonts default to the ones the build found.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/databuild/data_file.h"

namespace {

// Turns a command line into one build and up to three files. The options are read in pairs, the
// whole data file is built in memory and put in place, and only then are the contact sheet and the
// report made from the same result, if they were asked for. A failure in either of these therefore
// leaves the new data file standing. A bad command line returns 2, an error during the work 1 with
// a message on stderr.
int usage() {
    std::fprintf(stderr,
                 "usage: tolvin-databuild --out FILE [--contact FILE.png] [--report FILE]\n"
                 "                        [--heavy-font FILE] [--sans-font FILE]\n");
    return 2;
}

void writeReport(const std::string& name, const databuild::DataFile& data) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + name);
    std::fprintf(file, "entry  offset   length  used/budget       level  name\n");
    for (const databuild::EntryReport& e : data.entries) {
        // The percentage is rounded down, so 999 bytes of 1000 print as 99%; a budget of 0 prints
        // 0 instead of dividing by it.
        std::fprintf(file, "%5d %7d %8d  %6d/%-6d %3d%%  %5d  %s", e.entry, e.offset, e.length, e.used, e.budget,
                    e.budget > 0 ? e.used * 100 / e.budget : 0, e.level, e.name.c_str());
        if (e.polygons > 0) std::fprintf(file, " (%d vertices, %d polygons)", e.vertices, e.polygons);
        std::fprintf(file, "\n");
    }
    std::fprintf(file, "data.dat: %zu bytes\n", data.bytes.size());
    // Buffered text may be written only as the file closes, so a full disk can show up here first.
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + name);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, contact, report;
    databuild::FontFiles fonts{TOLVIN_FONT_HEAVY, TOLVIN_FONT_SANS};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a file name.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--out") out = value;
        else if (arg == "--contact") contact = value;
        else if (arg == "--report") report = value;
        else if (arg == "--heavy-font") fonts.heavy = value;
        else if (arg == "--sans-font") fonts.sans = value;
        else return usage();
    }
    // An empty font name counts as missing, whether it comes from the build's default or from an
    // option.
    if (out.empty() || fonts.heavy.empty() || fonts.sans.empty()) return usage();

    try {
        const databuild::DataFile data = databuild::buildDataFile(fonts);
        // Written beside the target and renamed, so that a failed run leaves no half file.
        const std::string partial = out + ".partial";
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(data.bytes.data()), static_cast<std::streamsize>(data.bytes.size()));
            // Closed before the test, because closing flushes the last bytes and a failure there
            // sets the stream's state too. That state also still holds an earlier failure to open
            // or write, so one test covers all three.
            file.close();
            if (!file) {
                std::remove(partial.c_str());
                throw std::runtime_error("cannot write " + partial);
            }
        }
        if (std::rename(partial.c_str(), out.c_str()) != 0) throw std::runtime_error("cannot write " + out);
        if (!contact.empty()) databuild::writeContactSheet(contact, data.tiles, fonts);
        if (!report.empty()) writeReport(report, data);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvin-databuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
