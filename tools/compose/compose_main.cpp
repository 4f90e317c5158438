// SPDX-License-Identifier: MIT
// Writes the demo's soundtrack, tolvin.xm, to the path given on the command line.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tools/compose/arrangement.h"
#include "tools/compose/xm_writer.h"

// Composes the song in memory, serialises it, and only then touches the disk, so a plan that
// cannot be met leaves an existing output file as it was. Progress goes one way, from song to
// bytes to temporary file to final name, and each failure ends the run with a message on stderr.
// The exit status is 2 for wrong usage and 1 for a failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvin-compose OUTPUT.xm\n");
        return 2;
    }
    try {
        compose::ComposedSong song;
        std::string error;
        std::vector<std::uint8_t> bytes;
        // The || stops at the first failure, so writeXm sees only a fully composed module and
        // error holds the message of the step that failed.
        if (!compose::composeSong(compose::cueSheetPlan(), &song, &error) ||
            !compose::writeXm(song.module, &bytes, &error)) {
            std::fprintf(stderr, "tolvin-compose: %s\n", error.c_str());
            return 1;
        }
        const std::string path = argv[1];
        const std::string temporary = path + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // This one test also catches a failed open or write, because the stream keeps its
            // error state. Flushing here brings out buffered write errors while they can still be
            // reported; the destructor would swallow them.
            if (!out.flush()) {
                std::fprintf(stderr, "tolvin-compose: cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        // The block above has closed the stream by now, so the complete file gets its final name.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "tolvin-compose: cannot rename %s to %s\n", temporary.c_str(), path.c_str());
            return 1;
        }
        std::printf("%s: %.1f s before it loops, %zu patterns, %zu orders, %zu bytes; marks:", path.c_str(),
                    song.loopSeconds, song.module.patterns.size(), song.module.orders.size(), bytes.size());
        // Three decimals, because a mark may miss its cue by no more than 0.005 s.
        for (const compose::PlacedMark& mark : song.marks) std::printf(" %d@%.3f", mark.syncValue, mark.seconds);
        std::printf("\nphrases:");
        for (const compose::PlacedSceneCue& cue : song.sceneCues) std::printf(" %.3f", cue.seconds);
        std::printf("\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvin-compose: %s\n", e.what());
        return 1;
    }
}
