// The PNG files of --frames: each shown frame is copied as it is shown, encoded by worker
// threads side by side and written in the order of the frames, so that a failing file stops
// the ones after it and is reported once.
#pragma once

#include <cstdint>
#include <string>

#include "gfxlib/video.h"

// Starts the workers for files in folder (named frame-NNNNNN.png).
void frameFilesStart(const std::string& folder, int workers);
// Queues frame number as view and dac stand now; waits while the workers are full. False once
// a file has failed (its message is already on standard error); nothing more is queued then.
bool frameFilesAdd(std::uint64_t number, const ScanoutView& view, const std::uint8_t dac[768]);
// Writes what is queued and stops the workers; true if every file was written.
bool frameFilesFinish();
