#include "tools/compose/arrangement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "tools/compose/cue_sheet.h"
#include "tools/compose/instruments.h"
#include "tools/compose/song_grid.h"

namespace {

constexpr int Speed = 6;                // ticks per row throughout
constexpr double MarkTolerance = 0.15;  // how far a mark may land from its cue
constexpr int RowsPerBar = 16;
constexpr int RowsPerPattern = 64;

// A tick lasts 2.5 / BPM seconds; players mix whole samples per tick, and at the recorder's
// 44100 Hz that drops the fraction, which over four minutes adds up to a twentieth of a second.
constexpr int PlaybackRate = 44100;
double rowSeconds(int bpm) { return Speed * std::floor(PlaybackRate * 2.5 / bpm) / PlaybackRate; }

// ---- sections and their timing ----------------------------------------------------------

enum class Mood { Drift, Halt, Turn, Particles, Whiteout, Title, Water, Spinning, Groove, Travel, Build, Peak, Melodic, Departure, Outro };

struct Style {
    int unitRows;   // the grain of a section's length: a bar, a beat or half a beat
    int bpm;        // its tempo, before any nudge to meet the next cue
    int grouping;   // preferred multiple of units (4 bars make a phrase)
};

Style styleOf(Mood mood) {
    switch (mood) {
        case Mood::Drift: case Mood::Halt: case Mood::Turn: case Mood::Particles: case Mood::Whiteout:
            return {4, 120, 1};
        case Mood::Peak: return {2, 130, 1};
        case Mood::Departure: return {4, 130, 4};
        default: return {RowsPerBar, 130, 4};
    }
}

Mood moodOfMark(int syncValue) {
    switch (syncValue) {
        case 1: return Mood::Halt;
        case 2: return Mood::Turn;
        case 3: return Mood::Particles;
        case 4: return Mood::Whiteout;
        case 5: return Mood::Title;
        case 6: return Mood::Groove;
        case 32: return Mood::Peak;
        case 48: return Mood::Melodic;
        case 96: return Mood::Departure;
        default: return Mood::Outro;
    }
}

constexpr Mood SceneMoods[] = {Mood::Water, Mood::Spinning, Mood::Travel, Mood::Build};
static_assert(std::size(SceneMoods) == std::size(SceneChanges), "one mood for every scene change");
constexpr int MarkValues[] = {1, 2, 3, 4, 5, 6, 32, 48, 96, 112};
static_assert(std::size(MarkValues) == std::size(CueSheet), "the cue sheet holds every mark");

struct Section {
    Mood mood = Mood::Drift;
    int syncValue = 0;        // 0 when the section starts without a mark
    double cueStart = 0;
    double cueEnd = 0;
    bool endsOnMark = false;  // the next section starts with a mark: its length is fitted to the cue
    int firstRow = 0;
    int rows = 0;
    int unitRows = RowsPerBar;
    std::vector<int> unitBpm;
    int bars() const { return rows / RowsPerBar; }
};

bool checkPlan(const CuePlan& plan, std::string* error) {
    if (plan.cues.size() != std::size(MarkValues) || plan.scenes.size() != std::size(SceneMoods)) {
        *error = "cue sheet: ten marks and four scene changes expected";
        return false;
    }
    for (std::size_t i = 0; i < plan.cues.size(); ++i) {
        if (plan.cues[i].syncValue != MarkValues[i]) {
            *error = "cue sheet: mark " + std::to_string(i + 1) + " must send " + std::to_string(MarkValues[i]);
            return false;
        }
        if (!(plan.cues[i].seconds > (i == 0 ? 0.0 : plan.cues[i - 1].seconds))) {
            *error = "cue sheet: the time of mark " + std::to_string(MarkValues[i]) + " must come after the one before";
            return false;
        }
    }
    for (std::size_t i = 0; i < plan.scenes.size(); ++i)
        if (!(plan.scenes[i].seconds > (i == 0 ? 0.0 : plan.scenes[i - 1].seconds)) ||
            !(plan.scenes[i].seconds < plan.cues.back().seconds)) {
            *error = std::string("cue sheet: the scene change to ") + plan.scenes[i].scene + " is out of order";
            return false;
        }
    if (!(plan.outroSeconds >= 20.0 && plan.outroSeconds <= 600.0)) {
        *error = "cue sheet: the outro must last 20 to 600 s";
        return false;
    }
    return true;
}

bool planSections(const CuePlan& cuePlan, std::vector<Section>* sections, std::string* error) {
    if (!checkPlan(cuePlan, error)) return false;
    auto startAt = [](Mood mood, int syncValue, double seconds) {
        Section s;
        s.mood = mood;
        s.syncValue = syncValue;
        s.cueStart = seconds;
        return s;
    };
    std::vector<Section> plan;
    plan.push_back(startAt(Mood::Drift, 0, 0.0));
    for (const Cue& cue : cuePlan.cues) plan.push_back(startAt(moodOfMark(cue.syncValue), cue.syncValue, cue.seconds));
    for (std::size_t i = 0; i < cuePlan.scenes.size(); ++i)
        plan.push_back(startAt(SceneMoods[i], 0, cuePlan.scenes[i].seconds));
    std::stable_sort(plan.begin(), plan.end(), [](const Section& a, const Section& b) { return a.cueStart < b.cueStart; });

    for (std::size_t i = 0; i < plan.size(); ++i) {
        const bool last = i + 1 == plan.size();
        plan[i].cueEnd = last ? plan[i].cueStart + cuePlan.outroSeconds : plan[i + 1].cueStart;
        plan[i].endsOnMark = !last && plan[i + 1].syncValue != 0;
    }

    double now = 0;
    int row = 0;
    for (Section& s : plan) {
        const Style style = styleOf(s.mood);
        s.unitRows = style.unitRows;
        const double unitAtTempo = style.unitRows * rowSeconds(style.bpm);
        const double duration = s.cueEnd - now;
        if (duration < unitAtTempo * 0.5) {
            *error = "cue sheet: the cue at " + std::to_string(s.cueEnd) + " s comes too soon after the one before";
            return false;
        }
        const double ideal = duration / unitAtTempo;
        int units = std::max(1, static_cast<int>(std::lround(ideal)));
        const int grouped = std::max(style.grouping,
                                     static_cast<int>(std::lround(ideal / style.grouping)) * style.grouping);
        auto bpmFor = [&](int n) { return style.unitRows * Speed * 2.5 * n / duration; };  // near enough to pick n
        if (s.endsOnMark ? std::abs(bpmFor(grouped) - style.bpm) <= 4.0 : std::abs(grouped - ideal) <= 1.0)
            units = grouped;

        // Unit by unit, the integer BPM that keeps the running time closest to the ideal line.
        double t = now;
        for (int u = 0; u < units; ++u) {
            int bpm = style.bpm;
            if (s.endsOnMark) {
                const double target = now + duration * (u + 1) / units;
                const double wanted = style.unitRows * Speed * 2.5 / std::max(1e-6, target - t);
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
        row += s.rows;
        now = t;
    }
    *sections = std::move(plan);
    return true;
}

// ---- harmony ----------------------------------------------------------------------------

struct Chord {
    int root;     // pitch class, 0 = C
    int third;    // 3 or 4 semitones
};

std::vector<Chord> progression(std::string_view names) {
    std::vector<Chord> chords;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] < 'A' || names[i] > 'G') continue;
        int root = pitchClassOf(names[i]);
        if (i + 1 < names.size() && names[i + 1] == '#') root = (root + 1) % 12;
        std::size_t j = i + 1;
        while (j < names.size() && names[j] == '#') ++j;
        const bool minor = j < names.size() && names[j] == 'm';
        chords.push_back({root, minor ? 3 : 4});
    }
    return chords;
}

// The lowest pitch of the given class at or above `floor`.
int pitchAtOrAbove(int pitchClass, int floor) { return floor + ((pitchClass - floor) % 12 + 12) % 12; }

// Root, third and fifth, then the same an octave up, and so on.
int chordTone(const Chord& c, int index) {
    const int degree = index % 3;
    return (degree == 0 ? 0 : degree == 1 ? c.third : 7) + 12 * (index / 3) + c.root;
}

Chord transposed(Chord c, int semitones) { return {((c.root + semitones) % 12 + 12) % 12, c.third}; }

// ---- parts ------------------------------------------------------------------------------

void pan(SongGrid* g, int row, int channel, int position) { putEffect(g, row, channel, 0x08, position); }

// A held chord stays; a new one swells on the other bank while the old one is released.
void padChord(SongGrid* g, int row, const Chord& c, int volume) {
    static constexpr int Pans[] = {0x50, 0x80, 0xB0};
    const int key = c.root * 16 + c.third;
    if (key == g->padChord || !rowInWindow(g, row)) return;
    std::vector<int> tones;
    for (int i = 0; i < 3; ++i) tones.push_back(pitchAtOrAbove(chordTone(c, i) % 12, 55));
    std::sort(tones.begin(), tones.end());
    const int released = PadChannel1 + 3 * g->padBank;
    g->padBank = 1 - g->padBank;
    g->padChord = key;
    const int bank = PadChannel1 + 3 * g->padBank;
    for (int i = 0; i < 3; ++i) {
        putKeyOff(g, row, released + i);
        putNote(g, row, bank + i, tones[i], Pad, volume);
        pan(g, row, bank + i, Pans[i]);
    }
}

int bassRoot(const Chord& c) { return pitchAtOrAbove(c.root, 31); }  // G1 up to F#2

void bassOffbeats(SongGrid* g, int bar, const Chord& c, int volume) {
    for (int beat = 0; beat < 4; ++beat) {
        putNote(g, bar + beat * 4 + 2, BassChannel, bassRoot(c) + (beat == 3 ? 12 : 0), Bass, volume);
        putKeyOff(g, bar + beat * 4 + 3, BassChannel);
    }
}

void bassRolling(SongGrid* g, int bar, const Chord& c, int volume) {
    for (int beat = 0; beat < 4; ++beat)
        for (int step = 1; step < 4; ++step)
            putNote(g, bar + beat * 4 + step, BassChannel, bassRoot(c) + (step == 3 ? 12 : 0), Bass,
                    volume - (step == 2 ? 8 : 0));
}

void bassLong(SongGrid* g, int bar, const Chord& c, int volume) { putNote(g, bar, BassChannel, bassRoot(c), Bass, volume); }

void kicks(SongGrid* g, int bar, bool halfTime, int volume) {
    for (int beat = 0; beat < 4; beat += halfTime ? 2 : 1) putNote(g, bar + beat * 4, KickChannel, 60, Kick, volume);
}

void claps(SongGrid* g, int bar, int volume) {
    putNote(g, bar + 4, SnareChannel, 60, Clap, volume);
    putNote(g, bar + 12, SnareChannel, 60, Clap, volume);
}

void closedHats(SongGrid* g, int bar, int step, int volume) {
    for (int r = 0; r < RowsPerBar; r += step)
        putNote(g, bar + r, ClosedHatChannel, 60, ClosedHat, volume - (r % 4 == 0 ? 8 : r % 2 ? 4 : 0));
}

void openHats(SongGrid* g, int bar, int volume) {
    for (int beat = 0; beat < 4; ++beat) putNote(g, bar + beat * 4 + 2, OpenHatChannel, 60, OpenHat, volume);
}

void crash(SongGrid* g, int row, int volume) { putNote(g, row, CrashChannel, 60, Crash, volume); }

// A snare roll over `rows` rows that ends at `end`, every `step` rows, swelling.
void snareRoll(SongGrid* g, int end, int rows, int step, int from, int to) {
    for (int r = 0; r < rows; r += step) {
        const int volume = from + (to - from) * r / std::max(1, rows - 1);
        putNote(g, end - rows + r, SnareChannel, 60, Snare, volume);
    }
}

// The riser starts part-way into its sample so that its top lands on `end`.
void riserInto(SongGrid* g, int end, int rows, double seconds, int volume) {
    const int start = end - rows;
    putNote(g, start, RiserChannel, 60, Riser, volume);
    const double skip = std::max(0.0, RiserSeconds - seconds);
    const int offset = std::clamp(static_cast<int>(skip * SynthRate / 256.0), 0, 255);
    if (offset > 0) putEffect(g, start, RiserChannel, 0x09, offset);
}

// Two-octave climbing arpeggio of the chord, every `step` rows, bouncing left and right.
void arpeggio(SongGrid* g, int row, int rows, const Chord& c, int step, int volume) {
    const int base = pitchAtOrAbove(c.root, 60);  // C4 up to B6 at the top of the climb
    for (int r = 0, i = 0; r < rows; r += step, ++i) {
        const int index = i % 8;
        const int tone = base + chordTone({0, c.third}, index % 4 == 3 ? 3 : index % 4) + (index >= 4 ? 12 : 0);
        putNote(g, row + r, PluckChannel, tone, Pluck, volume - (i % 4 == 0 ? 0 : 6));
        pan(g, row + r, PluckChannel, i % 2 ? 0x58 : 0xA8);
    }
}

// ---- the tunes --------------------------------------------------------------------------

// The hook, in A minor over Am F C G: a 3-3-2 figure climbing through each chord.
constexpr std::string_view HookBars[] = {
    "e5 . - a5 . - c6 . b5 . - a5 . - e5 .",
    "f5 . - a5 . - c6 . a5 . - f5 . - e5 .",
    "e5 . - g5 . - c6 . b5 . - g5 . - e5 .",
    "d5 . - g5 . - b5 . d6 . . . . b5 . -",
};
constexpr std::string_view HookAnswer = "d5 . - g5 . - b5 . c6 . - b5 . - g5 .";

// The long melody over F G Am Am Dm G C E.
constexpr std::string_view ThemeBars[] = {
    "a5 . . . . . . . c6 . . . a5 . g5 .",
    "g5 . . . . . . . d5 . . . g5 . a5 .",
    "a5 . . . . . . . . . . . e5 . . .",
    "c6 . . . b5 . . . a5 . . . e5 . . .",
    "f5 . . . . . . . a5 . . . d6 . . .",
    "d6 . . . . . c6 . b5 . . . g5 . . .",
    "e6 . . . . . d6 . c6 . . . g5 . . .",
    "g#5 . . . . . . . b5 . . . e6 . . -",
};

// Slow bell lines: the opening's call, the water's, the flight's.
constexpr std::string_view TitleBell = "e5 . . . . . . . a5 . . . b5 . . . | c6 . . . . . . . b5 . . . g5 . . .";
constexpr std::string_view WaterBell =
    "a5 . . . . . . . e5 . . . . . . . | f5 . . . . . . . c5 . . . . . . . | "
    "e5 . . . . . . . g5 . . . . . . . | d5 . . . . . . . . . . . . . . .";
constexpr std::string_view FlightBell[] = {
    "e5 . . . . . . . . . . . a5 . . .", "g5 . . . . . . . e5 . . . . . . .",
    "d5 . . . . . . . . . . . g5 . . .", "b5 . . . . . . . a5 . . . g5 . . .",
    "a5 . . . . . . . . . . . c6 . . .", "a5 . . . . . . . f5 . . . . . . .",
    "g#5 . . . . . . . . . . . b5 . . .", "e5 . . . . . . . . . . . . . . -",
};

// A written bar must fill its sixteen rows; a miscounted line stops the composer.
void playBar(SongGrid* g, int row, int channel, Instrument instrument, std::string_view line, int volume, int transpose) {
    if (playLine(g, row, channel, instrument, line, volume, transpose) != RowsPerBar)
        throw std::logic_error("a bar line does not fill 16 rows: " + std::string(line));
}

void hookBar(SongGrid* g, int row, int bar, int volume, int transpose) {
    const bool answer = bar % 8 == 7;
    playBar(g, row, LeadChannel, Lead, answer ? HookAnswer : HookBars[bar % 4], volume, transpose);
}

// ---- sections ---------------------------------------------------------------------------

const std::vector<Chord>& mainChords() {
    static const std::vector<Chord> chords = progression("Am F C G");
    return chords;
}

void writeOpening(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const std::vector<Chord> am = progression("Am"), f = progression("F"), c = progression("C"), gm = progression("G");
    switch (s.mood) {
        case Mood::Drift:
            padChord(g, r, am[0], 34);
            playLine(g, r, BellChannel, Bell, "a4", 22, 0);
            break;
        case Mood::Halt:  // the object stops: a soft thump and a bell
            putNote(g, r, KickChannel, 60, Kick, 34);
            putNote(g, r, BassChannel, 33, Bass, 40);
            playLine(g, r, BellChannel, Bell, "a5", 44, 0);
            break;
        case Mood::Turn:
            padChord(g, r, f[0], 34);
            playLine(g, r, BellChannel, Bell, "e5 . . . g5", 40, 0);
            break;
        case Mood::Particles:  // sparkles that climb while the picture assembles
            padChord(g, r, c[0], 36);
            playLine(g, r, PluckChannel, Pluck, "a4 c5 e5 a5 c5 e5 a5 c6 e5 a5 c6 e6 a5 c6 e6 a6", 30, 0);
            for (int i = 0; i < s.rows; i += 2) putNote(g, r + i, ClosedHatChannel, 60, ClosedHat, 10 + i);
            break;
        case Mood::Whiteout:
            padChord(g, r, gm[0], 38);
            playLine(g, r, BellChannel, Bell, "b5 . . . . . . . d6", 34, 0);
            riserInto(g, r + s.rows, s.rows, s.rows * rowSeconds(s.unitBpm[0]), 52);
            closedHats(g, r, 1, 30);
            snareRoll(g, r + s.rows, 4, 1, 20, 42);
            break;
        default: break;
    }
}

void writeTitle(SongGrid* g, const Section& s) {
    crash(g, s.firstRow, 44);
    putNote(g, s.firstRow, KickChannel, 60, Kick, 56);
    for (int b = 0; b < s.bars(); ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = mainChords()[b % 4];
        padChord(g, bar, c, 34);
        bassLong(g, bar, c, 42);
        if (b % 2 == 0) playLine(g, bar, BellChannel, Bell, TitleBell, 40, 0);
    }
}

void writeWater(SongGrid* g, const Section& s) {
    for (int b = 0; b < s.bars(); ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = mainChords()[b % 4];
        padChord(g, bar, c, 32);
        bassLong(g, bar, c, 40);
        arpeggio(g, bar, RowsPerBar, c, 2, 26);
        if (b >= 2) closedHats(g, bar, 4, 26), putNote(g, bar + 2, ClosedHatChannel, 60, ClosedHat, 18);
        if (b % 4 == 0) playLine(g, bar, BellChannel, Bell, WaterBell, 34, 0);
    }
}

void writeSpinning(SongGrid* g, const Section& s) {
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = mainChords()[b % 4];
        padChord(g, bar, c, 32);
        bassOffbeats(g, bar, c, 42);
        kicks(g, bar, b < n / 2, 54);
        if (b >= n / 2) claps(g, bar, 36);
        closedHats(g, bar, 1, 26);
        if (b >= n * 3 / 4) openHats(g, bar, 22);
        arpeggio(g, bar, RowsPerBar, c, 1, 26);
        if (b >= n - 4 && b < n - 1) hookBar(g, bar, b, 30, 0);
    }
    const int end = s.firstRow + s.rows;
    snareRoll(g, end, RowsPerBar, 1, 16, 50);
    riserInto(g, end, 2 * RowsPerBar, 2 * RowsPerBar * rowSeconds(s.unitBpm.back()), 50);
}

// The full groove: drums, bass, pad, arpeggio, and the hook once the beat has settled.
void fullBar(SongGrid* g, int bar, const Chord& c, bool withCrash) {
    if (withCrash) crash(g, bar, 46);
    kicks(g, bar, false, 60);
    claps(g, bar, 50);
    closedHats(g, bar, 1, 28);
    openHats(g, bar, 26);
    bassOffbeats(g, bar, c, 50);
    padChord(g, bar, c, 25);
}

void writeGroove(SongGrid* g, const Section& s) {
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = mainChords()[b % 4];
        const bool breakdown = b >= 24 && b < 28 && n >= 32;
        if (breakdown) {
            padChord(g, bar, c, 36);
            bassLong(g, bar, c, 44);
            closedHats(g, bar, 2, 22);
            hookBar(g, bar, b, 36, 0);
            arpeggio(g, bar, RowsPerBar, c, 1, 28);
            if (b == 27) {
                snareRoll(g, bar + RowsPerBar, RowsPerBar, 1, 16, 48);
                riserInto(g, bar + RowsPerBar, RowsPerBar, RowsPerBar * rowSeconds(s.unitBpm[b]), 44);
            }
            continue;
        }
        fullBar(g, bar, c, b % 8 == 0);
        if (b % 8 == 7 && b + 1 < n) snareRoll(g, bar + RowsPerBar, 4, 1, 20, 40);  // a fill between phrases
        arpeggio(g, bar, RowsPerBar, c, b < 8 ? 2 : 1, b < 8 ? 30 : 24);
        if (b >= 8) hookBar(g, bar, b, 46, 0);
        if (b >= 28 && b % 2 == 0) playLine(g, bar, BellChannel, Bell, b % 4 == 0 ? "e6 . . . . . . . c6" : "d6 . . . . . . . b5", 26, 0);
    }
    snareRoll(g, s.firstRow + s.rows, 8, 1, 24, 48);
}

void writeTravel(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Am Am G G F F E E");
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = chords[b % 8];
        if (b % 8 == 0) crash(g, bar, 42);
        kicks(g, bar, false, 58);
        claps(g, bar, 34);
        closedHats(g, bar, 1, 30);
        if (b >= 2) openHats(g, bar, 20);
        bassRolling(g, bar, c, 46);
        if (b % 4 == 3 && b + 1 < n) snareRoll(g, bar + RowsPerBar, 2, 1, 22, 34);
        if (b % 2 == 0) padChord(g, bar, c, 28);
        arpeggio(g, bar, RowsPerBar, c, 1, 34);
        playBar(g, bar, BellChannel, Bell, FlightBell[b % 8], 40, 0);
    }
    snareRoll(g, s.firstRow + s.rows, 4, 1, 24, 44);
}

void writeBuild(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("F G Am Am");
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = chords[b % 4];
        if (b == 0) crash(g, bar, 40);
        kicks(g, bar, b < 4, 58);
        if (b >= 4) claps(g, bar, 38);
        closedHats(g, bar, b < 4 ? 2 : 1, 28);
        bassOffbeats(g, bar, c, 46);
        padChord(g, bar, c, 30);
        arpeggio(g, bar, RowsPerBar, c, 1, 26);
        if (b >= 4) playBar(g, bar, LeadChannel, Lead, ThemeBars[b % 4], 36, 0);
        if (b >= n - 4 && b < n - 2) snareRoll(g, bar + RowsPerBar, RowsPerBar, 4, 18 + 6 * (b - n + 4), 30 + 6 * (b - n + 4));
        if (b >= n - 2) snareRoll(g, bar + RowsPerBar, RowsPerBar, b == n - 1 ? 1 : 2, 30, 52);
    }
    const int end = s.firstRow + s.rows;
    riserInto(g, end, 2 * RowsPerBar, 2 * RowsPerBar * rowSeconds(s.unitBpm.back()), 54);
}

// The peak: everything at once for a few beats, then the roll into the flash.
void writePeak(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const Chord am = progression("Am")[0];
    crash(g, r, 56);
    fullBar(g, r, am, false);
    if (s.rows > RowsPerBar) fullBar(g, r + RowsPerBar, progression("F")[0], false);
    hookBar(g, r, 0, 52, 0);
    playBar(g, r, BellChannel, Bell, HookBars[0], 30, 12);
    openHats(g, r, 30);
    if (s.rows > RowsPerBar) {
        hookBar(g, r + RowsPerBar, 1, 52, 0);
        playBar(g, r + RowsPerBar, BellChannel, Bell, HookBars[1], 30, 12);
    }
    arpeggio(g, r, s.rows, am, 1, 28);
    const int rollRows = std::min(8, s.rows / 2);
    snareRoll(g, r + s.rows, rollRows, 1, 30, 56);
    for (int row = r + s.rows - rollRows; row < r + s.rows; ++row) {
        g->at(row, KickChannel) = {};
        g->at(row, OpenHatChannel) = {};
    }
    putKeyOff(g, r + s.rows - 1, LeadChannel);
}

// About ninety seconds under the text panel, so it travels: the melody on a bell, then on the
// lead with the band coming in, a breakdown that lifts the key a whole tone, the hook in the
// new key, and a cadence that brings the key home for the hook's last round.
enum class MelodicRole { Afterglow, Settling, Band, Breakdown, LiftedHook, Cadence, FinalHook };

MelodicRole melodicRole(int bar, int bars, int* themeBar) {
    const int finalStart = std::max(0, bars - 8);
    if (bar >= finalStart) {
        *themeBar = bar - finalStart;
        return MelodicRole::FinalHook;
    }
    if (bar >= finalStart / 8 * 8) {  // a short phrase before the end: the theme's closing bars
        *themeBar = bar - finalStart + 8;
        return MelodicRole::Cadence;
    }
    *themeBar = bar % 8;
    static constexpr MelodicRole Order[] = {MelodicRole::Afterglow, MelodicRole::Settling, MelodicRole::Band,
                                            MelodicRole::Breakdown, MelodicRole::LiftedHook};
    const int phrase = bar / 8;
    return phrase < 5 ? Order[phrase] : Order[2 + (phrase - 2) % 3];
}

void writeMelodic(SongGrid* g, const Section& s) {
    const std::vector<Chord> theme = progression("F G Am Am Dm G C E");
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        int within = 0;
        const MelodicRole role = melodicRole(b, n, &within);
        const bool lifted = role == MelodicRole::Breakdown || role == MelodicRole::LiftedHook;
        const int lift = lifted ? 2 : 0;
        const bool hook = role == MelodicRole::LiftedHook || role == MelodicRole::FinalHook;
        const Chord c = transposed(hook ? mainChords()[within % 4] : theme[within], lift);
        switch (role) {
            case MelodicRole::Afterglow:  // the flash fades: pad and bell
                if (b == 0) crash(g, bar, 50), putNote(g, bar, KickChannel, 60, Kick, 60);
                padChord(g, bar, c, 34);
                bassLong(g, bar, c, 40);
                playBar(g, bar, BellChannel, Bell, ThemeBars[within], 42, lift);
                break;
            case MelodicRole::Settling:
                kicks(g, bar, false, 50);
                closedHats(g, bar, 2, 24);
                bassOffbeats(g, bar, c, 42);
                padChord(g, bar, c, 30);
                playBar(g, bar, LeadChannel, Lead, ThemeBars[within], 40, lift);
                break;
            case MelodicRole::Breakdown:
                padChord(g, bar, c, 36);
                bassLong(g, bar, c, 42);
                arpeggio(g, bar, RowsPerBar, c, 1, 30);
                playBar(g, bar, BellChannel, Bell, ThemeBars[within], 44, lift);
                if (within == 7) {
                    snareRoll(g, bar + RowsPerBar, RowsPerBar, 1, 16, 50);
                    riserInto(g, bar + RowsPerBar, RowsPerBar, RowsPerBar * rowSeconds(s.unitBpm[b]), 46);
                }
                break;
            case MelodicRole::LiftedHook:
            case MelodicRole::FinalHook:
                fullBar(g, bar, c, within == 0);
                arpeggio(g, bar, RowsPerBar, c, 1, 24);
                hookBar(g, bar, within, 46, lift);
                if (role == MelodicRole::FinalHook && within % 2 == 1)
                    playLine(g, bar, BellChannel, Bell, ". . . . . . . . e6", 24, 0);
                break;
            case MelodicRole::Band:
            case MelodicRole::Cadence: {
                if (within == 7) snareRoll(g, bar + RowsPerBar, 4, 1, 20, 40);
                int previous = 0;
                const bool opensPhrase = b == 0 || melodicRole(b - 1, n, &previous) != role || within == 0;
                fullBar(g, bar, c, opensPhrase);
                arpeggio(g, bar, RowsPerBar, c, 2, 28);
                playBar(g, bar, LeadChannel, Lead, ThemeBars[within], 46, lift);
                break;
            }
        }
    }
    snareRoll(g, s.firstRow + s.rows, 8, 1, 24, 50);
}

void writeDeparture(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const Chord e = progression("E")[0];
    crash(g, r, 50);
    putNote(g, r, KickChannel, 60, Kick, 58);
    padChord(g, r, e, 36);
    bassLong(g, r, e, 44);
    playLine(g, r, BellChannel, Bell, "b5 . . . . . . . g#5 . . . . . . . e5", 40, 0);
    riserInto(g, r + s.rows, s.rows, s.rows * rowSeconds(s.unitBpm[0]), 44);
}

void writeOutro(SongGrid* g, const Section& s) {
    const int n = s.bars();
    for (int b = 0; b < n; ++b) {
        const int bar = s.firstRow + b * RowsPerBar;
        const Chord& c = mainChords()[b % 4];
        if (b == 0 || b == n / 2) crash(g, bar, b == 0 ? 46 : 30);
        padChord(g, bar, c, 34);
        arpeggio(g, bar, RowsPerBar, c, 2, 26);
        if (b < n / 2) {
            kicks(g, bar, false, 48);
            closedHats(g, bar, 2, 22);
            bassOffbeats(g, bar, c, 40);
            hookBar(g, bar, b, 34, 0);
        } else {
            bassLong(g, bar, c, 36);
            playBar(g, bar, BellChannel, Bell, ThemeBars[b % 4 + 4 * ((b / 4) % 2)], 36, 0);
        }
    }
}

void writeSection(SongGrid* g, const Section& s) {
    switch (s.mood) {
        case Mood::Title: writeTitle(g, s); break;
        case Mood::Water: writeWater(g, s); break;
        case Mood::Spinning: writeSpinning(g, s); break;
        case Mood::Groove: writeGroove(g, s); break;
        case Mood::Travel: writeTravel(g, s); break;
        case Mood::Build: writeBuild(g, s); break;
        case Mood::Peak: writePeak(g, s); break;
        case Mood::Melodic: writeMelodic(g, s); break;
        case Mood::Departure: writeDeparture(g, s); break;
        case Mood::Outro: writeOutro(g, s); break;
        default: writeOpening(g, s); break;
    }
}

// A part again `delay` rows later, softer and to one side: the tracker's echo.
void writeEcho(SongGrid* g, int source, int echoChannel, int delay, int percent, int panning) {
    for (int row = g->rows - 1; row >= delay; --row) {
        const XmCell& original = g->at(row - delay, source);
        if (original.note == 0) continue;
        XmCell& echo = g->at(row, echoChannel);
        echo = original;
        if (original.note != XmKeyOff) {
            echo.volume = static_cast<std::uint8_t>(0x10 + (original.volume - 0x10) * percent / 100);
            echo.effect = 0x08;
            echo.param = static_cast<std::uint8_t>(panning);
        }
    }
}

}  // namespace

CuePlan cueSheetPlan() {
    CuePlan plan;
    plan.cues.assign(std::begin(CueSheet), std::end(CueSheet));
    plan.scenes.assign(std::begin(SceneChanges), std::end(SceneChanges));
    return plan;
}

bool composeSong(const CuePlan& plan, ComposedSong* song, std::string* error) {
    std::vector<Section> sections;
    if (!planSections(plan, &sections, error)) return false;

    SongGrid grid;
    grid.grow(sections.back().firstRow + sections.back().rows);
    for (const Section& s : sections) {
        grid.windowBegin = s.firstRow;
        grid.windowEnd = s.firstRow + s.rows;
        writeSection(&grid, s);
        putKeyOff(&grid, s.firstRow, LeadChannel);  // no held lead note outlives its section
    }
    grid.windowBegin = 0;
    grid.windowEnd = grid.rows;
    // The lead a little right of centre, its echo to the left, the arpeggio's echo in the middle.
    for (int row = 0; row < grid.rows; ++row) {
        XmCell& lead = grid.at(row, LeadChannel);
        if (lead.note != 0 && lead.note != XmKeyOff) lead.effect = 0x08, lead.param = 0xA8;
    }
    writeEcho(&grid, LeadChannel, EchoChannel, 3, 40, 0x40);
    writeEcho(&grid, PluckChannel, PluckEchoChannel, 3, 35, 0x80);

    // Control channels: the marks, and every change of tempo at the start of its unit.
    int tempo = sections.front().unitBpm.front();
    std::vector<int> rowBpm(grid.rows);
    for (const Section& s : sections) {
        if (s.syncValue != 0) putEffect(&grid, s.firstRow, SyncChannel, XmEffectSync, s.syncValue);
        for (std::size_t u = 0; u < s.unitBpm.size(); ++u) {
            const int row = s.firstRow + static_cast<int>(u) * s.unitRows;
            if (s.unitBpm[u] != tempo) putEffect(&grid, row, TempoChannel, XmEffectTempo, s.unitBpm[u]);
            tempo = s.unitBpm[u];
            for (int r = 0; r < s.unitRows; ++r) rowBpm[row + r] = tempo;
        }
    }

    // Patterns: each section in phrases of four bars, the remainder as its last pattern.
    XmModule& m = song->module;
    m = {};
    m.name = "Tolvin";
    m.channels = ChannelCount;
    m.speed = Speed;
    m.bpm = sections.front().unitBpm.front();
    m.instruments = synthesiseInstruments();
    int restart = -1;
    for (const Section& s : sections) {
        for (int start = 0; start < s.rows; start += RowsPerPattern) {
            XmPattern p;
            p.rows = std::min(RowsPerPattern, s.rows - start);
            const auto first = grid.cells.begin() + static_cast<std::ptrdiff_t>(s.firstRow + start) * ChannelCount;
            p.cells.assign(first, first + static_cast<std::ptrdiff_t>(p.rows) * ChannelCount);
            auto same = std::find(m.patterns.begin(), m.patterns.end(), p);
            if (same == m.patterns.end()) {
                m.patterns.push_back(p);
                same = m.patterns.end() - 1;
            }
            if (s.mood == Mood::Outro && start == RowsPerPattern) restart = static_cast<int>(m.orders.size());
            m.orders.push_back(static_cast<std::uint8_t>(same - m.patterns.begin()));
        }
    }
    if (restart < 0) {
        *error = "the outro is too short to loop inside it";
        return false;
    }
    m.restartPosition = restart;

    // Where the marks land, row by row on the real tempo.
    std::vector<double> rowTime(grid.rows + 1, 0.0);
    for (int r = 0; r < grid.rows; ++r) rowTime[r + 1] = rowTime[r] + rowSeconds(rowBpm[r]);
    song->loopSeconds = rowTime[grid.rows];
    song->marks.clear();
    for (const Section& s : sections) {
        if (s.syncValue == 0) continue;
        const double at = rowTime[s.firstRow];
        song->marks.push_back({s.syncValue, at, s.cueStart});
        if (std::abs(at - s.cueStart) > MarkTolerance) {
            *error = "mark " + std::to_string(s.syncValue) + " lands at " + std::to_string(at) + " s, cue " +
                     std::to_string(s.cueStart) + " s";
            return false;
        }
    }
    return true;
}
