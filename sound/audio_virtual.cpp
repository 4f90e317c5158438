// Placeholder definitions until this subsystem lands; deleted by its real sources.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdlib>
#include "sound/audio_host.h"

std::vector<std::string> audiohost::deviceNames() { return {}; }
int audiohost::scriptedSetup() { return {}; }
bool audiohost::open(int device, const Format& format, Fill fill, std::string* error) { return {}; }
void audiohost::close() {  }
void audiohost::lock() {  }
void audiohost::unlock() {  }
