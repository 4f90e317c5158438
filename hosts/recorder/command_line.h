// SPDX-License-Identifier: MIT
// The recorder's command line, read without touching the file system or ending the process:
// tolvin-capture checks the outputs and prints the usage, the fuzz tests feed it any words.
#pragma once

#include <string>

#include "hosts/recorder/recorder.h"

namespace tolvin {

struct RecorderCommandLine {
    enum class Action { record, help, badUsage };
    Action action = Action::record;
    RecorderOptions options;
    std::string dataDir;   // --data: the folder data.dat and tolvin.xm are read from; empty: here
    std::string error;     // with badUsage: what is wrong, for the line before the usage text
};

// The options in order; the first word that is not understood stops the reading, and --help
// stops it wherever it comes. A later option of the same name replaces the earlier one.
RecorderCommandLine parseRecorderCommandLine(int argc, const char* const* argv);

}  // namespace tolvin
