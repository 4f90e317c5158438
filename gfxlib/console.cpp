// SPDX-License-Identifier: MIT
#include "gfxlib/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfxlib/program.h"

namespace tolvin {

namespace {

bool failureReported = false;

// The exit codes stay what the program decides, but a console that swallows its lines (a full
// disk, a closed terminal) is said once on standard error.
void noteConsoleResult(bool written) {
    if (written || failureReported) return;
    failureReported = true;
    const int error = errno;
    std::fprintf(stderr, "%s: the console output could not be written: %s\n", programName(),
                 std::strerror(error));
}

}  // namespace

void consolePrint(const char* text) {
    // The PC text screen shows byte 254 as a small filled square; a UTF-8 terminal needs U+25A0.
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) == 254) {
            std::fwrite(run, 1, static_cast<std::size_t>(p - run), stdout);
            std::fputs("\u25A0", stdout);
            run = p + 1;
        }
    }
    std::fputs(run, stdout);
    noteConsoleResult(!std::ferror(stdout));
}

void consolePrintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A longer text (a long file name in a message) is formatted again in full, never cut.
    if (length >= static_cast<int>(sizeof buffer)) {
        std::vector<char> whole(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        consolePrint(whole.data());
    } else if (length >= 0) {
        consolePrint(buffer);
    }
    va_end(again);
}

void consoleFlush() {
    noteConsoleResult(std::fflush(stdout) == 0 && !std::ferror(stdout));
}

}  // namespace tolvin
