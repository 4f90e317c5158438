// SPDX-License-Identifier: MIT
#include "gfxlib/program.h"

#include <cerrno>
#include <cstring>

namespace tolvin {

namespace {

// Plain arrays, not strings: a signal handler may read the name while the program ends.
char name[64] = "";
char title[64] = "";
int width = 960;
int height = 720;

// Relies on to having 64 bytes, as name and title do. strncpy adds no terminator when from fills
// all 63 bytes, hence the explicit one.
void copyText(char* to, const char* from) {
    if (!from || !*from) return;
    std::strncpy(to, from, 63);
    to[63] = '\0';
}

}  // namespace

void setProgramIdentity(const char* programName, const char* windowTitle, int windowWidth, int windowHeight) {
    copyText(name, programName);
    copyText(title, windowTitle);
    // The size is taken only as a pair: 800 x 0 changes neither value.
    if (windowWidth > 0 && windowHeight > 0) {
        width = windowWidth;
        height = windowHeight;
    }
}

const char* programName() {
    if (name[0]) return name;
#ifdef __GLIBC__
    if (program_invocation_short_name && *program_invocation_short_name) return program_invocation_short_name;
#endif
    return "program";
}

// The fallback is looked up at each call, so a name set later also changes an untitled window's
// text.
const char* programWindowTitle() { return title[0] ? title : programName(); }
int programWindowWidth() { return width; }
int programWindowHeight() { return height; }

}  // namespace tolvin
