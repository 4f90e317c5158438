// SPDX-License-Identifier: MIT
/// @file
/// The text screen: every line the demo prints goes through here.
#pragma once

/// Writes text to standard output; the byte 254 (a small filled square on a PC text screen)
/// comes out as U+25A0 in UTF-8. Every other byte is written as it stands.
/// The exit codes stay the program's own, but standard output that refuses what is written (a
/// full disk) is said once on standard error.
void consolePrint(const char* text);
/// Formats as printf does, then writes the text as consolePrint.
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Flushes standard output.
void consoleFlush();

/// Clears the text screen: the ANSI clear when standard output is a terminal, else nothing.
void consoleClear();

/// Waits until a key is pending on the console and consumes it without echo.
void consoleWaitKey();
