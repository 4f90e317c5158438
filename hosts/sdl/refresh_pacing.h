// SPDX-License-Identifier: MIT
// How the program's 70 Hz retraces meet the display's refreshes. The program runs on a retrace
// grid; each refresh of the display shows one whole retrace's picture, chosen by one rule, so
// that at any refresh rate the frames are held as evenly as that rate allows. Pure functions of
// times in nanoseconds, so the rule can be run against any simulated display.
#pragma once

#include <cstdint>

namespace tolvin {

// The retrace grid: boundary k falls at originNs + (k - baseIndex) * periodNs. On its own the
// grid ticks at 70 Hz on the steady clock; locked to a display near 70 Hz, its boundaries are
// that display's refreshes.
struct RetraceGrid {
    std::int64_t originNs = 0;
    double periodNs = 1e9 / 70;
    std::int64_t baseIndex = 0;
};

// The last boundary at or before t.
std::int64_t gridIndex(const RetraceGrid& grid, std::int64_t t);
// The time of boundary index, rounded up to the nanosecond (gridIndex of it is index).
std::int64_t gridTime(const RetraceGrid& grid, std::int64_t index);

// A present is issued this long before the refresh it is meant for: time enough to upload the
// picture and hand it to the display.
constexpr std::int64_t presentMarginNs = 2'000'000;
// A refresh shows the picture of the last boundary at least refreshLeadNs before it. The
// picture must be taken by the time its present is issued, presentMarginNs before the refresh;
// it is taken at the program's first wait after the boundary, which may come presentMarginNs
// late (a retrace wait held up by a present that blocked until its refresh) plus the program's
// own work before it waits, allowed latchAllowanceNs (a frame's drawing takes well under that).
constexpr std::int64_t latchAllowanceNs = 2'000'000;
constexpr std::int64_t refreshLeadNs = 2 * presentMarginNs + latchAllowanceNs;

// The pacing rule: the retrace whose picture the refresh at refreshNs shows.
//   Grid at 70 Hz, display at R Hz: each 35 fps frame (two retraces) is held floor(R / 35) or
//   ceil(R / 35) refreshes (R >= 35: none is skipped), and a single retrace's picture is skipped
//   only where R < 70.
//   Grid locked to the display: each refresh shows the retrace that began at the refresh before
//   it, each retrace exactly one refresh, each 35 fps frame exactly two.
std::int64_t retraceShownAt(const RetraceGrid& grid, std::int64_t refreshNs);

// The display's refreshes as the host knows them: refresh n falls at
// anchorNs + (n - anchorNumber) * periodNs, corrected from the times at which presents that
// waited for the display came back.
struct RefreshClock {
    std::int64_t anchorNs = 0;
    std::int64_t anchorNumber = 0;
    double periodNs = 1e9 / 60;
};

// The number and the time of the first refresh after t.
std::int64_t nextRefreshNumber(const RefreshClock& clock, std::int64_t t);
std::int64_t refreshTime(const RefreshClock& clock, std::int64_t number);
// A present that waited for the display came back at returnNs, which is a refresh: the phase
// follows it at once in part and the period slowly, so that a display at 59.94 or 70.086 Hz is
// followed within a fraction of a millisecond despite a late wake-up now and then.
void refreshClockObserve(RefreshClock* clock, std::int64_t returnNs);

// Presents that wait for the display: from the times a few back-to-back presents came back
// (count of them, in order), the display's period in nanoseconds, or 0 when they did not wait
// for anything (the software renderer, a driver that ignores vsync) or the display reports no
// refresh rate (reportedHz 0: a virtual X server, whose presents are only held to a pace).
double probedRefreshPeriod(const std::int64_t* returnNs, int count, int reportedHz);

// Whether the display refreshes close enough to 70 Hz for the retrace grid to be locked to it.
bool refreshLocksToRetrace(double periodNs);

// The grid locked to clock: refresh n is boundary n + indexOffset, so the grid follows every
// correction of the clock. lockOffset makes the first refresh after now boundary nextIndex.
RetraceGrid lockedGrid(const RefreshClock& clock, std::int64_t indexOffset);
std::int64_t lockOffset(const RefreshClock& clock, std::int64_t now, std::int64_t nextIndex);
// The grid at 70 Hz on the steady clock, continuing from nextIndex at now.
RetraceGrid freeGrid(std::int64_t now, std::int64_t nextIndex);

// What the host keeps to pace its presents: the program's retrace grid, and the display's
// refresh when presents wait for it.
struct DisplayPacing {
    RetraceGrid grid;                   // outlives any window: the program's retraces go on
    bool vsync = false;                 // presents wait for the display's refresh
    RefreshClock refresh;
    bool locked = false;                // the grid is the display's refresh
    std::int64_t lockIndexOffset = 0;
    std::int64_t served = -1;           // the refresh a present was last issued for
};

// A present that comes back later than this after it was issued waited for the display.
constexpr std::int64_t presentWaitedNs = 500'000;

// From now on presents wait for a display refreshing every periodNs with a refresh at
// anchorNs, or (periodNs 0) for nothing. The grid locks to a display near 70 Hz and unlocks
// from one that is not, its boundaries counting on from where they were.
void pacingFollow(DisplayPacing* pacing, double periodNs, std::int64_t anchorNs, std::int64_t now);
// With vsync: when at now a present is due for the next refresh, that refresh's time (the
// picture to show is retraceShownAt(grid, it)), and the refresh counts as served; -1 otherwise.
std::int64_t pacingDue(DisplayPacing* pacing, std::int64_t now);
// With vsync: when the next present is due to be issued.
std::int64_t pacingNextIssue(const DisplayPacing& pacing, std::int64_t now);
// A present issued at issuedNs came back at backNs: one that waited tells the refresh's time.
void pacingPresented(DisplayPacing* pacing, std::int64_t issuedNs, std::int64_t backNs);

}  // namespace tolvin
