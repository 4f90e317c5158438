// Placeholder definitions until this subsystem lands; deleted by its real sources.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdlib>
#include "gfxlib/host.h"

bool host::displayOpen(int width, int height) { return {}; }
void host::displayClose() {  }
void host::frameShown() {  }
void host::waitRetrace() {  }
void host::idle() {  }
void host::keySource(bool on) {  }
bool host::startTimer(std::uint64_t periodNanoseconds, void (*routine)()) { return {}; }
void host::stopTimer() {  }
[[noreturn]] void host::exitProcess(int code) { std::exit(code); }
