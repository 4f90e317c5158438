// SPDX-License-Identifier: MIT
#include "gfxlib/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>
#include <termios.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {


bool failureReported = false;

// The exit codes stay what the program decides, but a console that swallows its lines (a full
// disk, a closed terminal) is said once on standard error.
void noteConsoleResult(bool written) {
    if (written || failureReported) return;
    failureReported = true;
    const int error = errno;
#ifdef __GLIBC__
    const char* program = program_invocation_short_name;
#else
    const char* program = "tolvin";
#endif
    std::fprintf(stderr, "%s: the console output could not be written: %s\n", program, std::strerror(error));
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

// Compiled to WebAssembly and run under Node, the C library takes every standard stream for a
// terminal, a file or a pipe too, so Node's own test decides there; in a browser (no Node) the
// C library's answer stands.
bool consoleIsTerminal(int fd) {
#ifdef __EMSCRIPTEN__
    const int node = EM_ASM_INT({
        if (typeof process !== "object" || !process.versions || !process.versions.node) return -1;
        return require("tty").isatty($0) ? 1 : 0;
    }, fd);
    if (node >= 0) return node == 1;
#endif
    return isatty(fd) != 0;
}

void consoleClear() {
    if (consoleIsTerminal(STDOUT_FILENO)) {
        std::fputs("\033[H\033[2J", stdout);
        std::fflush(stdout);
    }
}

void consoleWaitKey() {
    consoleFlush();
    termios saved{};
    const bool terminal = consoleIsTerminal(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char key = 0;
    [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
