// SPDX-License-Identifier: MIT
#include "tools/compose/tempo_plan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/compose/cue_sheet.h"

namespace compose {

double rowSeconds(int bpm) { return ticksPerRow * std::floor(playbackRate * 2.5 / bpm) / playbackRate; }

namespace {

// ---- sections and their timing ----------------------------------------------------------


struct Style {
    int unitRows;  // the grain of a section's length: a beat, or half a beat
    int bpm;       // the tempo it keeps, before the nudges that land it on the next cue
};

// The opening and the text panel run at 120 (a bar is two seconds, a text line two bars);
// the scenes between them drive on at 130.
Style styleOf(Mood mood) {
    if (mood == Mood::peak || mood == Mood::returning || mood == Mood::dawn) return {2, 130};  // short builds: half beats
    if (mood >= Mood::spinning && mood <= Mood::rising) return {rowsPerBeat, 130};
    return {rowsPerBeat, 120};
}

// A section whose whole bars (or half bars) would need a tempo further than this from its
// style's ends on a short bar instead.
constexpr double barTempoSlack = 6.0;

Mood moodOfMark(int syncValue) {
    switch (syncValue) {
        case 1: return Mood::halt;
        case 2: return Mood::turn;
        case 3: return Mood::particles;
        case 4: return Mood::whiteout;
        case 5: return Mood::title;
        case 6: return Mood::rotate;
        case 32: return Mood::peak;
        case 48: return Mood::panel;
        case 96: return Mood::departure;
        default: return Mood::outro;
    }
}

// The music for each moment of the cue sheet, in its order: the scenes up to the text panel,
// one section for every line change after the first, then the flight through the panel and
// the sliding object.
constexpr Mood beforeThePanel[] = {Mood::water, Mood::splash, Mood::secondLogo, Mood::splash, Mood::spinning,
                                   Mood::fade, Mood::dawn, Mood::star, Mood::reversal, Mood::wobble, Mood::returning, Mood::tunnel,
                                   Mood::firstPass, Mood::secondPass, Mood::radial, Mood::flight, Mood::sinking,
                                   Mood::turning, Mood::approach, Mood::rising};
constexpr Mood afterThePanel[] = {Mood::flyThrough, Mood::slide};
constexpr auto listSceneMoods() {
    std::array<Mood, std::size(beforeThePanel) + textLineChanges + std::size(afterThePanel)> moods{};
    std::size_t i = 0;
    for (Mood m : beforeThePanel) moods[i++] = m;
    for (int line = 0; line < textLineChanges; ++line) moods[i++] = Mood::line;
    for (Mood m : afterThePanel) moods[i++] = m;
    return moods;
}
constexpr auto sceneMoods = listSceneMoods();
static_assert(sceneMoods.size() == std::size(sceneCueSheet), "one mood for every moment of the cue sheet");
constexpr int markValues[] = {1, 2, 3, 4, 5, 6, 32, 48, 96, 112};
static_assert(std::size(markValues) == std::size(markCueSheet), "the cue sheet holds every mark");


bool checkPlan(const CuePlan& plan, std::string* error) {
    if (plan.cues.size() != std::size(markValues) || plan.scenes.size() != sceneMoods.size()) {
        *error = "cue sheet: " + std::to_string(std::size(markValues)) + " marks and " +
                 std::to_string(sceneMoods.size()) + " moments without marks expected";
        return false;
    }
    for (std::size_t i = 0; i < plan.cues.size(); ++i) {
        if (plan.cues[i].syncValue != markValues[i]) {
            *error = "cue sheet: mark " + std::to_string(i + 1) + " must send " + std::to_string(markValues[i]);
            return false;
        }
        if (!(plan.cues[i].seconds > (i == 0 ? 0.0 : plan.cues[i - 1].seconds))) {
            *error = "cue sheet: the time of mark " + std::to_string(markValues[i]) + " must come after the one before";
            return false;
        }
    }
    for (std::size_t i = 0; i < plan.scenes.size(); ++i)
        if (!(plan.scenes[i].seconds > (i == 0 ? 0.0 : plan.scenes[i - 1].seconds)) ||
            !(plan.scenes[i].seconds < plan.cues.back().seconds)) {
            *error = std::string("cue sheet: the moment \"") + plan.scenes[i].what + "\" is out of order";
            return false;
        }
    if (!(plan.outroSeconds >= 20.0 && plan.outroSeconds <= 600.0)) {
        *error = "cue sheet: the outro must last 20 to 600 s";
        return false;
    }
    return true;
}

// How many units fill `duration` at a tempo near the style's: whole bars if they fit within
// the slack, else half bars, else whole units (a short last bar).
int unitsFor(const Style& style, double duration) {
    const double unitAtTempo = style.unitRows * rowSeconds(style.bpm);
    const double ideal = duration / unitAtTempo;
    const int perBar = rowsPerBar / style.unitRows;
    for (int step : {perBar, perBar / 2}) {
        const int n = std::max(step, static_cast<int>(std::lround(ideal / step)) * step);
        const double bpm = 15.0 * n * style.unitRows / duration;
        if (std::abs(bpm - style.bpm) <= barTempoSlack) return n;
    }
    return std::max(1, static_cast<int>(std::lround(ideal)));
}

}  // namespace

bool planSections(const CuePlan& cuePlan, std::vector<Section>* sections, std::string* error) {
    if (!checkPlan(cuePlan, error)) return false;
    std::vector<Section> plan(1);  // the drift before the first mark
    for (const Cue& cue : cuePlan.cues) {
        Section s;
        s.mood = moodOfMark(cue.syncValue);
        s.syncValue = cue.syncValue;
        s.cueStart = cue.seconds;
        plan.push_back(s);
    }
    for (std::size_t i = 0; i < cuePlan.scenes.size(); ++i) {
        Section s;
        s.mood = sceneMoods[i];
        s.what = cuePlan.scenes[i].what;
        s.cueStart = cuePlan.scenes[i].seconds;
        plan.push_back(s);
    }
    std::stable_sort(plan.begin(), plan.end(), [](const Section& a, const Section& b) { return a.cueStart < b.cueStart; });

    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool last = i + 1 == plan.size();
        plan[i].cueEnd = last ? plan[i].cueStart + cuePlan.outroSeconds : plan[i + 1].cueStart;
        plan[i].endsOnCue = !last;
    }

    double now = 0;
    int row = 0;
    int stretchBar = 0;
    for (Section& s : plan) {
        const Style style = styleOf(s.mood);
        s.unitRows = style.unitRows;
        const double duration = s.cueEnd - now;
        if (duration < style.unitRows * rowSeconds(style.bpm) * 0.5) {
            *error = "cue sheet: the cue at " + std::to_string(s.cueEnd) + " s comes too soon after the one before";
            return false;
        }
        // The outro has no cue to meet: whole bars at its own tempo, at least four.
        const int outroBars = std::max(4, static_cast<int>(std::lround(duration / (rowsPerBar * rowSeconds(style.bpm)))));
        const int units = s.endsOnCue ? unitsFor(style, duration) : outroBars * rowsPerBar / style.unitRows;

        // Unit by unit, the integer BPM that keeps the running time closest to the ideal line.
        double t = now;
        for (int u = 0; u < units; ++u) {
            int bpm = style.bpm;
            if (s.endsOnCue) {
                const double target = now + duration * (u + 1) / units;
                const double wanted = style.unitRows * ticksPerRow * 2.5 / std::max(1e-6, target - t);
                const int low = std::clamp(static_cast<int>(std::floor(wanted)) - 1, 32, 255);
                const int high = std::clamp(low + 2, 32, 255);
                auto miss = [&](int b) { return std::abs(t + style.unitRows * rowSeconds(b) - target); };
                for (int b = low; b <= high; ++b)
                    if (b == low || miss(b) < miss(bpm)) bpm = b;
            }
            s.unitBpm.push_back(bpm);
            t += style.unitRows * rowSeconds(bpm);
        }
        s.firstRow = row;
        s.rows = units * style.unitRows;
        if (s.mood == Mood::panel) stretchBar = 0;
        s.stretchBar = stretchBar;
        stretchBar += (s.rows + rowsPerBar - 1) / rowsPerBar;
        row += s.rows;
        now = t;
    }
    *sections = std::move(plan);
    return true;
}

}  // namespace compose
