// SPDX-License-Identifier: MIT
// The PNG files of --frames and --retraces: each picture is copied as it is shown, encoded by
// worker threads side by side and written in its order, so that a failing file stops the ones
// after it and is reported once. The two series are independent and can run at once.
#pragma once

#include <cstdint>
#include <string>

#include "gfxlib/video.h"

namespace tolvin {

// What a series holds: the frames the program shows, or the picture of every retrace (what the
// monitor shows, palette changes between frames included).
enum class FrameSeries { shown, retraces };

// Starts the workers for files in folder (named frame-NNNNNN.png or retrace-NNNNNN.png).
void frameFilesStart(FrameSeries series, const std::string& folder, int workers);
// Queues picture number as view and dac stand now; waits while the workers are full. False once
// a file has failed (its message is already on standard error); nothing more is queued then.
bool frameFilesAdd(FrameSeries series, std::uint64_t number, const ScanoutView& view, const std::uint8_t dac[768]);
// Writes what is queued and stops the workers; true if every file was written.
bool frameFilesFinish(FrameSeries series);

// For a signal that ends the recorder at once: the picture being written now, in either series,
// is removed rather than left cut off. Async-signal-safe.
void frameFilesAbandonNow();

}  // namespace tolvin
