// The song: sections placed on the cue sheet, written into a grid, cut into an XM module.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/xm_writer.h"

// Where a sync mark landed: its value, the time of its row, and that time's cue.
struct PlacedMark {
    int syncValue;
    double seconds;
    double cueSeconds;
};

struct ComposedSong {
    XmModule module;
    std::vector<PlacedMark> marks;
    double loopSeconds = 0;  // playing time before the song first loops
};

// False with a message when the cue sheet cannot be met (times not rising, cues too close
// for a beat to fit, a mark that would land more than 0.15 s from its cue).
bool composeSong(ComposedSong* song, std::string* error);
