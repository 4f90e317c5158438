// SPDX-License-Identifier: MIT
/// @file
/// Threads that draw bands of one frame's rows beside the thread that asked for them: the 3D
/// fillers and the full-screen effects split their rows among them when a program asks for
/// more than one. Each band is drawn as it would be alone, so the frame is the same byte for
/// byte however many threads draw it.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// How many threads may draw, the caller included: 1, the default, starts no thread; at most
/// maxDrawingThreads, and always 1 in the web build, which has no threads. Gives the number now
/// asked for. The threads start with the first frame drawn in bands; should the system then give
/// fewer, the bands are shared among those there are.
constexpr std::int32_t maxDrawingThreads = 16;
/// Asks for threads drawing threads (the caller included), held to 1..maxDrawingThreads.
/// @return the number now asked for.
std::int32_t setDrawingThreads(std::int32_t threads);
/// The number of drawing threads asked for, the caller included.
std::int32_t drawingThreads();

/// Runs job(context, band) once for each band 0..bands-1, on the caller and the drawing threads,
/// and returns when all have run: what they wrote is then the caller's to read. One caller at a
/// time, and never from inside a job.
using BandJob = void (*)(const void* context, std::int32_t band);
/// Runs job(context, band) for band 0..bands-1 as said above.
void runBands(std::int32_t bands, BandJob job, const void* context);

/// draw(band) for each band 0..bands-1, as runBands.
template <class Draw>
void drawInBands(std::int32_t bands, const Draw& draw) {
    runBands(
        bands, [](const void* context, std::int32_t band) { (*static_cast<const Draw*>(context))(band); }, &draw);
}

/// Band band of bands over the rows first..last: its first and last row (last < first when it
/// has none); the bands together hold every row once, in order.
struct BandRows {
    std::int32_t first;   ///< first row of the band
    std::int32_t last;    ///< last row of the band, first - 1 for an empty band
};
/// The rows of band band of bands over first..last, as said above.
inline BandRows bandRows(std::int32_t first, std::int32_t last, std::int32_t band, std::int32_t bands) {
    const std::int64_t rows = std::int64_t{last} - first + 1;
    return {static_cast<std::int32_t>(first + rows * band / bands),
            static_cast<std::int32_t>(first + rows * (band + 1) / bands - 1)};
}

/// drawRows(first, last) for each of bands bands of the rows firstRow..lastRow, as runBands;
/// one band is the rows at once, on the caller.
template <class DrawRows>
void drawRowsInBands(std::int32_t firstRow, std::int32_t lastRow, std::int32_t bands, const DrawRows& drawRows) {
    if (bands <= 1) {
        drawRows(firstRow, lastRow);
        return;
    }
    drawInBands(bands, [&](std::int32_t band) {
        const BandRows rows = bandRows(firstRow, lastRow, band, bands);
        drawRows(rows.first, rows.last);
    });
}

/// Bands for a frame of this many rows: a few per thread, so that a slow band is not waited on
/// alone, and 1 when there is no thread to share them with.
std::int32_t bandsFor(std::int32_t rows);
/// Bands for a frame of this many rows that all cost about the same: one per thread, each the
/// same rows every frame on the same thread, and 1 when there is no thread to share them with.
std::int32_t evenBandsFor(std::int32_t rows);

}  // namespace tolvin
