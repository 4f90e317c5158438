// SPDX-License-Identifier: MIT
/// @file
/// The text screen: every line the demo prints goes through here.
#pragma once

#include "gfxlib/global_names.h"

namespace tolvin {

/// Writes text to standard output; the byte 254 (a small filled square on a PC text screen)
/// comes out as U+25A0 in UTF-8. Every other byte is written as it stands.
/// The exit codes stay the program's own, but standard output that refuses what is written (a
/// full disk) is said once on standard error.
void consolePrint(const char* text);
/// Formats as printf does, then writes the text as consolePrint.
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Flushes standard output.
void consoleFlush();

/// Whether the file descriptor fd (0, 1 or 2 for the standard streams) is a terminal. Compiled
/// to WebAssembly and run under Node, Node itself is asked, as the C library there takes every
/// standard stream for a terminal.
bool consoleIsTerminal(int fd);

/// Clears the text screen: the ANSI clear when standard output is a terminal, else nothing.
void consoleClear();

/// Waits until a key is pending on the console and consumes it without echo.
void consoleWaitKey();

}  // namespace tolvin
