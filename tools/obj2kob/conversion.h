// SPDX-License-Identifier: MIT
// One OBJ file made into one KOB file, written whole or not at all.
#pragma once

#include <string>

#include "tools/obj2kob/obj_file.h"

namespace obj2kob {

struct Converted {
    std::size_t vertices = 0, triangles = 0;
};

// Reads input, places its mesh and writes the KOB chunk to output, through a file beside it
// that is renamed into place once complete: on any fault output is left as it was (absent, or
// its old bytes) and error says what went wrong and where.
bool convertObjToKob(const std::string& input, const std::string& output, const Placement& placement,
                     Converted* converted, std::string* error);

}  // namespace obj2kob
