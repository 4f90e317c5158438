// SPDX-License-Identifier: MIT
/// @file
/// What the library needs of the machine it runs on: the contract every host defines, the
/// real-time one (SDL2 window, wall clock, timer thread, libtolvin-host-sdl) and the
/// recorder's (virtual clock, libtolvin-host-virtual) among them.
///
/// A program links exactly one host, which defines every function here; plexo calls them and
/// nothing else of the machine. They are called on the main thread, except that the timer's
/// routine runs wherever the host runs its timer. The guide's page on hosts
/// (docs/libraries/hosts.md) tells how to write one.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The platform functions a host defines for plexo.
namespace host {

/// Opens the display (a window, or the recorder's frame sink) for a graphics mode of width x
/// height pixels, replacing one already open; false if it cannot (videoInit then fails with
/// errNoDisplay).
bool displayOpen(int width, int height);
/// Closes the display; the text screen (standard output) is what is left.
void displayClose();

/// showFrame has put a new frame into visible memory: the display shows visibleScreen()
/// through dacTable from now on.
void frameShown();

/// Returns at the next 1/70 s boundary of the display's refresh.
void waitRetrace();

/// One pass of a busy wait: pumps window events and yields the processor (the recorder moves
/// its virtual clock to the next event instead).
void idle();

/// Starts or stops delivering key bytes to keyboardInterrupt.
void keySource(bool on);

/// Calls routine every periodNanoseconds (beside the main thread, or from the recorder's
/// clock) until stopTimer; false when a timer runs already, routine is null or the period 0.
bool startTimer(std::uint64_t periodNanoseconds, void (*routine)());
/// Stops the timer; the routine is not called once this returns.
void stopTimer();
/// Whether a timer runs (startTimer succeeded and stopTimer has not been called since).
bool timerRunning();

/// Whether the user has asked the program to end: the window closed, or SIGINT or SIGTERM
/// came. Once true it stays true; every wait the library offers ends on it.
bool quitRequested();

/// Whether the standard stream fd (0, 1 or 2) is a terminal.
bool streamIsTerminal(int fd);
/// Waits for one key on the terminal of standard input and consumes it without echo; returns at
/// once at the end of input.
void waitKey();

/// Ends the process with exit code code, after the host has finished its outputs (the
/// recorder's files); standard output is flushed first.
[[noreturn]] void exitProcess(int code);

}  // namespace host

}  // namespace tolvin
