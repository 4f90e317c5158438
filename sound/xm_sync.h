// SPDX-License-Identifier: MIT
// Sync marks of an XM module: effect W (32) found in its own pattern data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvin {

struct SyncMark {
    int pattern = 0;
    int row = 0;
    int channel = 0;
    int value = 0;     // the effect parameter, 0..255
};

// Scans every packed pattern cell of every channel. False with a message on a malformed file.
bool scanXmSyncMarks(const std::uint8_t* data, std::size_t size, std::vector<SyncMark>* marks,
                     std::string* error);

}  // namespace tolvin
