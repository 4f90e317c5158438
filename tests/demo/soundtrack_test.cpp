// SPDX-License-Identifier: MIT
// The soundtrack that the build composes: it loads, plays long enough, carries the sync
// marks where the cue sheet wants them, starts rows on the cue sheet's other moments, never
// clips, and comes out the same every time.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"
#include "sound/xm_sync.h"
#include "tools/compose/cue_sheet.h"

using namespace tolvin;

using namespace compose;

namespace {

// The fixture plays this module through libxmp, while two tests read the same file as raw bytes,
// one to scan its marks and one to compare it with fresh output.
const std::string SongPath = std::string(TOLVIN_BUILD_DIR) + "/tolvin.xm";
constexpr int rate = 44100;

// A file that cannot be opened gives an empty vector, not an error, so callers have to check the
// size or what they parse from it.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One render of the song up to its first loop, with the time at which every order position
// and row began.
struct Render {
    // Left and right each take one element, so one second is 2 x 44100 = 88200 elements; seconds()
    // divides by the same two factors.
    std::vector<std::int16_t> samples;  // interleaved stereo
    // Keyed by order position, not pattern number, because a pattern used at two positions starts
    // at two different times.
    std::map<std::pair<int, int>, double> rowStart;  // (order position, row) -> seconds
    std::vector<int> orders;
    int restart = 0;
    std::vector<std::vector<bool>> patternChannelHasNotes;  // [pattern][channel]
    double seconds() const { return samples.size() / 2.0 / rate; }
};

class Soundtrack : public ::testing::Test {
protected:
    // Runs once for the suite, so its tests share one render and must not change it. When loading
    // fails, song stays an empty Render and SetUp stops each test before its body.
    static void SetUpTestSuite() {
        song = new Render;
        xmp_context context = xmp_create_context();
        loadResult = xmp_load_module(context, SongPath.c_str());
        if (loadResult != 0) {
            xmp_free_context(context);
            return;
        }
        xmp_module_info info;
        xmp_get_module_info(context, &info);
        const xmp_module* mod = info.mod;
        // Copied out because mod belongs to the context, which is released below while the tests
        // still need the order list.
        song->orders.assign(mod->xxo, mod->xxo + mod->len);
        song->restart = mod->rst;
        for (int p = 0; p < mod->pat; ++p) {
            std::vector<bool> hasNotes(mod->chn, false);
            for (int ch = 0; ch < mod->chn; ++ch) {
                // A pattern holds track numbers, not events: index[ch] picks the track that
                // supplies this channel's rows.
                const xmp_track* track = mod->xxt[mod->xxp[p]->index[ch]];
                for (int r = 0; r < track->rows; ++r)
                    if (track->event[r].note != 0) hasNotes[ch] = true;
            }
            song->patternChannelHasNotes.push_back(hasNotes);
        }

        // Format 0 means signed 16-bit stereo, which the cast to int16_t and the halving of
        // buffer_size, a byte count, both rely on.
        xmp_start_player(context, rate, 0);
        xmp_frame_info frame;
        while (xmp_play_frame(context) == 0) {
            xmp_get_frame_info(context, &frame);
            // Checked before the samples are appended, so the render holds a single pass of the
            // song.
            if (frame.loop_count > 0) break;
            // Frame 0 is the first tick of a row, and seconds() is read before this frame's
            // samples go in, so it gives the row's start. emplace keeps the earliest time if a row
            // comes round again.
            if (frame.frame == 0) song->rowStart.emplace(std::make_pair(frame.pos, frame.row), song->seconds());
            const auto* pcm = static_cast<const std::int16_t*>(frame.buffer);
            song->samples.insert(song->samples.end(), pcm, pcm + frame.buffer_size / 2);
            // Stopping here leaves a length above 1200 s, which the length test then rejects.
            if (song->seconds() > 1200) break;  // a song that never loops
        }
        xmp_end_player(context);
        xmp_release_module(context);
        xmp_free_context(context);
    }
    static void TearDownTestSuite() {
        delete song;
        song = nullptr;
    }
    void SetUp() override { ASSERT_EQ(loadResult, 0) << "libxmp cannot load " << SongPath; }

    static Render* song;
    static int loadResult;
};

Render* Soundtrack::song = nullptr;
// Starts as a failure, so SetUp passes only after a load has really returned 0.
int Soundtrack::loadResult = -1;

// The marks in the order the song plays them: order position by position, row by row.
struct PlayedMark {
    SyncMark mark;
    int position;
};

// The scan lists marks by pattern, so each is repeated for every position that plays its pattern:
// with orders {0, 1, 0}, a mark in pattern 0 comes out at positions 0 and 2.
std::vector<PlayedMark> marksInSongOrder(const std::vector<SyncMark>& marks, const std::vector<int>& orders) {
    std::vector<PlayedMark> played;
    for (int position = 0; position < static_cast<int>(orders.size()); ++position) {
        std::vector<SyncMark> here;
        for (const SyncMark& m : marks)
            if (m.pattern == orders[position]) here.push_back(m);
        // Being stable, the sort leaves marks on the same row in the order they were scanned.
        std::stable_sort(here.begin(), here.end(), [](const SyncMark& a, const SyncMark& b) { return a.row < b.row; });
        for (const SyncMark& m : here) played.push_back({m, position});
    }
    return played;
}

TEST_F(Soundtrack, SyncMarksMeetTheCueSheetInOrderOnASilentChannel) {
    const std::vector<std::uint8_t> bytes = readBytes(SongPath);
    std::vector<SyncMark> marks;
    std::string error;
    ASSERT_TRUE(scanXmSyncMarks(bytes.data(), bytes.size(), &marks, &error)) << error;
    const std::vector<PlayedMark> played = marksInSongOrder(marks, song->orders);

    // Has to stop the test on a mismatch, since the loop indexes the cue sheet by the mark's place
    // in the song.
    ASSERT_EQ(played.size(), std::size(markCueSheet));
    for (std::size_t i = 0; i < played.size(); ++i) {
        const PlayedMark& p = played[i];
        SCOPED_TRACE("mark " + std::to_string(p.mark.value));
        EXPECT_EQ(p.mark.value, markCueSheet[i].syncValue);
        EXPECT_EQ(p.mark.channel, played.front().mark.channel) << "all marks share one channel";
        EXPECT_FALSE(song->patternChannelHasNotes.at(p.mark.pattern).at(p.mark.channel))
            << "the mark's channel plays notes in pattern " << p.mark.pattern;
        const auto start = song->rowStart.find({p.position, p.mark.row});
        ASSERT_NE(start, song->rowStart.end()) << "the mark's row is never played";
        EXPECT_NEAR(start->second, markCueSheet[i].seconds, markTolerance);
        // After its end the song resumes at the restart position, so only earlier positions play
        // once: with restart 5, those are 0 to 4.
        EXPECT_LT(p.position, song->restart) << "a loop would send the mark again";
    }
}

// As the player plays it, a row starts on every moment that the timeline fixes by its ticks.
TEST_F(Soundtrack, RowsStartOnTheMomentsWithoutMarks) {
    for (const SceneCue& cue : sceneCueSheet) {
        // Negative means no row seen yet, which works because row times start at 0.
        double nearest = -1;
        for (const auto& [where, seconds] : song->rowStart)
            if (nearest < 0 || std::abs(seconds - cue.seconds) < std::abs(nearest - cue.seconds)) nearest = seconds;
        EXPECT_NEAR(nearest, cue.seconds, phraseTolerance) << cue.what;
    }
}

TEST_F(Soundtrack, PlaysLongEnoughWithoutSilenceOrClipping) {
    EXPECT_GE(song->seconds(), 285.0);
    EXPECT_LT(song->seconds(), 1200.0) << "the song never loops";

    // std::abs works on the values widened to int, so -32768 becomes 32768 without overflow.
    const auto loudest = std::max_element(song->samples.begin(), song->samples.end(),
                                          [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    ASSERT_NE(loudest, song->samples.end());
    // Full scale on either side fails: 32767, -32767 and -32768 all reach the limit.
    EXPECT_LT(std::abs(static_cast<int>(*loudest)), 32767) << "clipped at " << (loudest - song->samples.begin()) / 2.0 / rate << " s";

    // Every 10-second window before the last minute keeps some level (-40 dBFS RMS).
    const std::size_t window = 10 * rate * 2, hop = rate * 2;
    // The min keeps the unsigned subtraction from wrapping: a song under a minute gives 0 and no
    // window is checked. For 300 s the limit is 240 s, so the last window starts at 230 s.
    const std::size_t lastMinute = song->samples.size() - std::min(song->samples.size(), std::size_t{60} * rate * 2);
    for (std::size_t start = 0; start + window <= lastMinute; start += hop) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) sum += double(song->samples[i]) * song->samples[i];
        const double rms = std::sqrt(sum / window) / 32768.0;
        EXPECT_GT(rms, 0.01) << "near silence from " << start / 2.0 / rate << " s";
    }
}

// A plain TEST, as it needs no render: it runs the composer twice and compares whole files.
TEST(SoundtrackComposer, WritesTheSameBytesEveryRun) {
    const std::string composer = std::string(TOLVIN_BUILD_DIR) + "/tolvin-compose";
    const demotest::ScratchFolder dir("tolvin-compose-test");
    ASSERT_TRUE(dir.made());
    const std::string first = dir.file("a.xm"), second = dir.file("b.xm");
    ASSERT_EQ(std::system((composer + " '" + first + "' > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((composer + " '" + second + "' > /dev/null").c_str()), 0);
    const std::vector<std::uint8_t> a = readBytes(first), b = readBytes(second);
    // Two unreadable files would both read as empty and compare equal, so a minimum size is
    // required as well.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == readBytes(SongPath)) << "build/tolvin.xm is stale";
}

}  // namespace
