// SPDX-License-Identifier: MIT
// The song from the cue sheet in six steps: the sections planned on the cues, the score written
// section by section, the voices placed and echoed, the control channels (marks and tempos)
// set, the grid cut into patterns, and every mark and phrase checked where it lands.
#include "tools/compose/arrangement.h"

#include <algorithm>
#include <cmath>

#include "tools/compose/cue_sheet.h"
#include "tools/compose/instruments.h"
#include "tools/compose/score.h"
#include "tools/compose/song_grid.h"
#include "tools/compose/tempo_plan.h"

namespace compose {

namespace {

// Each section into the rows it owns, in the key and colours of its stretch.
void writeScore(SongGrid* grid, const std::vector<Section>& sections) {
    grid->grow(sections.back().end());
    for (const Section& s : sections) {
        grid->windowBegin = s.firstRow;
        grid->windowEnd = s.end();
        const SectionSound sound = soundOf(s.mood);
        grid->transpose = sound.transpose;
        grid->arpeggioVoice = sound.arpeggio;
        grid->twinVoice = sound.twin;
        writeSection(grid, s);
        putKeyOff(grid, s.firstRow, leadChannel);  // no held lead note outlives its section
    }
    grid->windowBegin = 0;
    grid->windowEnd = grid->rows;
}

// The lead left of centre, its echo to the right, the arpeggio's echo mirrored, the bell's
// echo on the left of the bell, the keys' lines left with their echo right.
void placeVoices(SongGrid* grid) {
    for (int row = 0; row < grid->rows; ++row) {
        XmCell& lead = grid->at(row, leadChannel);
        if (lead.note != 0 && lead.note != xmKeyOff) lead.effect = 0x08, lead.param = 0x58;
        XmCell& keys = grid->at(row, keysChannel);
        if (keys.note != 0 && keys.note != xmKeyOff) keys.effect = 0x08, keys.param = 0x48;
    }
    writeEcho(grid, leadChannel, echoChannel, 3, 42, 0xD0);
    writeEcho(grid, pluckChannel, pluckEchoChannel, 3, 40, -1);
    writeEcho(grid, bellChannel, bellEchoChannel, 6, 45, 0x38);
    writeEcho(grid, keysChannel, keysEchoChannel, 3, 40, 0xB0);
}

// The marks, and every change of tempo at the start of its unit; the tempo of each row.
std::vector<int> writeControlChannels(SongGrid* grid, const std::vector<Section>& sections) {
    int tempo = sections.front().unitBpm.front();
    std::vector<int> rowBpm(grid->rows);
    for (const Section& s : sections) {
        if (s.syncValue != 0) putEffect(grid, s.firstRow, syncChannel, xmEffectSync, s.syncValue);
        for (std::size_t u = 0; u < s.unitBpm.size(); ++u) {
            const int row = s.firstRow + static_cast<int>(u) * s.unitRows;
            if (s.unitBpm[u] != tempo) putEffect(grid, row, tempoChannel, xmEffectTempo, s.unitBpm[u]);
            tempo = s.unitBpm[u];
            for (int r = 0; r < s.unitRows; ++r) rowBpm[row + r] = tempo;
        }
    }
    return rowBpm;
}

// Each section in phrases of four bars, the remainder as its last pattern; a pattern met
// before plays again. The song loops from the outro's second pattern.
bool cutPatterns(const SongGrid& grid, const std::vector<Section>& sections, XmModule* m, std::string* error) {
    *m = {};
    m->name = "Tolvin";
    m->channels = channelCount;
    m->speed = ticksPerRow;
    m->bpm = sections.front().unitBpm.front();
    m->instruments = synthesiseInstruments();
    int restart = -1;
    for (const Section& s : sections) {
        for (int start = 0; start < s.rows; start += rowsPerPattern) {
            XmPattern p;
            p.rows = std::min(rowsPerPattern, s.rows - start);
            const auto first = grid.cells.begin() + static_cast<std::ptrdiff_t>(s.firstRow + start) * channelCount;
            p.cells.assign(first, first + static_cast<std::ptrdiff_t>(p.rows) * channelCount);
            auto same = std::find(m->patterns.begin(), m->patterns.end(), p);
            if (same == m->patterns.end()) {
                m->patterns.push_back(p);
                same = m->patterns.end() - 1;
            }
            if (s.mood == Mood::outro && start == rowsPerPattern) restart = static_cast<int>(m->orders.size());
            m->orders.push_back(static_cast<std::uint8_t>(same - m->patterns.begin()));
        }
    }
    if (restart < 0) {
        *error = "the outro is too short to loop inside it";
        return false;
    }
    m->restartPosition = restart;
    return true;
}

// Where the marks and phrases land, row by row on the real tempo; false when one lands further
// from its cue than its tolerance.
bool placeCues(const std::vector<Section>& sections, const std::vector<int>& rowBpm, ComposedSong* song,
               std::string* error) {
    const int rows = static_cast<int>(rowBpm.size());
    std::vector<double> rowTime(rows + 1, 0.0);
    for (int r = 0; r < rows; ++r) rowTime[r + 1] = rowTime[r] + rowSeconds(rowBpm[r]);
    song->loopSeconds = rowTime[rows];
    song->marks.clear();
    song->sceneCues.clear();
    for (const Section& s : sections) {
        const double at = rowTime[s.firstRow];
        if (s.syncValue != 0) song->marks.push_back({s.syncValue, at, s.cueStart});
        if (s.what) song->sceneCues.push_back({s.what, at, s.cueStart});
        const double tolerance = s.syncValue != 0 ? markTolerance : phraseTolerance;
        if ((s.syncValue != 0 || s.what) && std::abs(at - s.cueStart) > tolerance) {
            *error = (s.what ? std::string(s.what) : "mark " + std::to_string(s.syncValue)) + " lands at " +
                     std::to_string(at) + " s, cue " + std::to_string(s.cueStart) + " s";
            return false;
        }
    }
    return true;
}

}  // namespace

CuePlan cueSheetPlan() {
    CuePlan plan;
    plan.cues.assign(std::begin(markCueSheet), std::end(markCueSheet));
    plan.scenes.assign(std::begin(sceneCueSheet), std::end(sceneCueSheet));
    return plan;
}

bool composeSong(const CuePlan& plan, ComposedSong* song, std::string* error) {
    std::vector<Section> sections;
    if (!planSections(plan, &sections, error)) return false;
    SongGrid grid;
    writeScore(&grid, sections);
    placeVoices(&grid);
    const std::vector<int> rowBpm = writeControlChannels(&grid, sections);
    return cutPatterns(grid, sections, &song->module, error) && placeCues(sections, rowBpm, song, error);
}

}  // namespace compose
