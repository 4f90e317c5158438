// What the library needs of the machine it runs on: the contract every host under hosts/
// defines, the real-time program (SDL2 window, wall clock, timer thread) and the recorder
// (virtual clock) among them.
#pragma once

#include <cstdint>

namespace host {

// Opens the window (or the recorder's frame sink) for a graphics mode; false if impossible.
bool displayOpen(int width, int height);
void displayClose();

// showFrame has put a new frame into visible memory.
void frameShown();

// Returns at the next 1/70 s boundary of the display's refresh.
void waitRetrace();

// One pass of a busy wait: pumps window events and yields the processor (the recorder moves
// its virtual clock to the next event instead).
void idle();

// Starts or stops delivering key bytes to keyboardInterrupt.
void keySource(bool on);

// Calls routine every periodNanoseconds until stopTimer; one timer at a time.
bool startTimer(std::uint64_t periodNanoseconds, void (*routine)());
void stopTimer();

// Ends the process after the host has finished its outputs.
[[noreturn]] void exitProcess(int code);

}  // namespace host
