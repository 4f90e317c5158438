// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "sound/player.h"
#include "sound/xm_sync.h"
#include "tests/sound/xm_writer.h"

using namespace tolvin;

namespace {

// Renders small XM songs into memory, with no audio device, and checks when sync marks arrive and
// what the bytes hold. A test builds a song, LoadedSong loads it into libxmp and scans its marks,
// playerStart ties both to testPlayer, and pull or playerRender asks for bytes. During those
// requests recordSync adds each mark to heard, and tests compare the list with times from
// rowFrames. testPlayer and heard are shared, so the fixture empties heard and installs the
// handler before each test, and a LoadedSong stops the player when it goes out of scope.
struct Heard {
    int value, position, row;
    std::uint64_t frame;   // sample frame at which the row began
};

// Global because recordSync receives only value, position and row, with no pointer through which
// it could reach the player.
Player testPlayer;
std::vector<Heard> heard;

std::int32_t recordSync(std::int32_t value, std::int32_t position, std::int32_t row) {
    // The frame count is read inside the render call, so it has to stand at the first frame of the
    // row even when that row begins in the middle of a request.
    heard.push_back({value, position, row, playerFramesOut(&testPlayer)});
    return value;
}

// A loaded module and its marks, released at the end of the test.
struct LoadedSong {
    xmp_context context = xmp_create_context();
    std::vector<SyncMark> marks;

    explicit LoadedSong(const xmtest::Song& song) : LoadedSong(xmtest::write(song)) {}
    explicit LoadedSong(const std::vector<std::uint8_t>& file) {
        loaded = xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size())) == 0;
        std::string error;
        scanned = scanXmSyncMarks(file.data(), file.size(), &marks, &error);
        sortSyncMarks(&marks);
    }
    ~LoadedSong() {
        playerStop(&testPlayer);
        if (loaded) xmp_release_module(context);
        xmp_free_context(context);
    }
    bool loaded = false, scanned = false;
};

// Orders 0, 1 with the restart at order 1, so the loop replays pattern 1 only.
xmtest::Song syncSong() {
    xmtest::Song song;
    song.channels = 4;
    song.speed = 6;
    song.bpm = 125;
    song.orders = {0, 1};
    song.restart = 1;
    xmtest::Pattern first;
    first.rows = 8;
    // The arguments of at are row, channel and channel count; the cell holds note, instrument,
    // volume, effect and parameter. Effect 32 is W, and its parameter is the mark's value.
    first.at(2, 3, 4) = {0, 0, 0, 32, 1};
    first.at(5, 0, 4) = {0, 0, 0, 32, 2};
    xmtest::Pattern second;
    second.rows = 8;
    second.at(0, 1, 4) = {0, 0, 0, 32, 3};
    second.at(7, 2, 4) = {0, 0, 0, 32, 5};
    second.at(7, 1, 4) = {0, 0, 0, 32, 4};   // two marks on one row come in channel order
    song.patterns = {first, second};
    return song;
}

// Pulls frames sample frames in uneven requests, as an audio device may ask.
std::vector<std::uint8_t> pull(std::uint64_t frames, const audiohost::Format& format) {
    const std::size_t total = frames * static_cast<std::size_t>(audiohost::frameBytes(format));
    // 0x55 is silence in neither sample format, so a byte the player leaves unwritten shows up in
    // the silence checks.
    std::vector<std::uint8_t> out(total, 0x55);
    std::size_t done = 0;
    // Several sizes are no multiple of a frame, so requests split frames. With 4-byte frames, 1
    // and 3 complete one frame together, then 997 takes 249 frames and one byte of the next.
    const std::size_t sizes[] = {1, 3, 997, 4096, 17, 1764};
    for (int i = 0; done < total; ++i) {
        const std::size_t size = std::min(sizes[i % 6], total - done);
        playerRender(&testPlayer, out.data() + done, size);
        done += size;
    }
    return out;
}

constexpr std::uint64_t rowFrames(int rate, int speed, int bpm) {
    // A row lasts speed * 2.5 / bpm seconds.
    return static_cast<std::uint64_t>(rate) * speed * 5 / (2 * bpm);
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        testPlayer.sync.store(recordSync);
    }
    void TearDown() override { testPlayer.sync.store(nullptr); }
};

TEST_F(PlayerTest, SyncsArriveAtTheFirstSampleOfTheirRowAndAgainAfterTheRestart) {
    struct Case {
        audiohost::Format format;
    } cases[] = {{{44100, 2, 16}}, {{22050, 1, 8}}, {{48000, 2, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format.rate) + " Hz, " + std::to_string(c.format.bits) + " bits, " +
                     std::to_string(c.format.channels) + " channels");
        heard.clear();
        // Declared inside the loop, so each case stops the player and frees its module before the
        // next one starts in another format.
        LoadedSong song(syncSong());
        ASSERT_TRUE(song.loaded && song.scanned);
        std::string error;
        ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, c.format, true, 64, &error)) << error;
        const std::uint64_t row = rowFrames(c.format.rate, 6, 125);
        // Stops 100 frames short of 40 rows, because the fifth pass of pattern 1 would send its
        // row 0 mark at exactly 40 * row.
        pull(row * 40 - 100, c.format);   // pattern 0, then pattern 1 four times

        std::vector<Heard> expected = {{1, 0, 2, 2 * row}, {2, 0, 5, 5 * row}};
        for (int pass = 0; pass < 4; ++pass) {
            // Pattern 0 fills row slots 0 to 7, so pass 0 starts at slot 8 and pass 3 at slot 32.
            const std::uint64_t start = (8 + 8 * pass) * row;
            expected.push_back({3, 1, 0, start});
            expected.push_back({4, 1, 7, start + 7 * row});
            expected.push_back({5, 1, 7, start + 7 * row});
        }
        ASSERT_EQ(heard.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(heard[i].value, expected[i].value) << i;
            EXPECT_EQ(heard[i].position, expected[i].position) << i;
            EXPECT_EQ(heard[i].row, expected[i].row) << i;
            // 125 BPM makes every frame a whole number of samples at these rates.
            EXPECT_EQ(heard[i].frame, expected[i].frame) << i;
        }
    }
}

TEST_F(PlayerTest, WithoutLoopTheSongEndsInSilenceAndSendsNothingMore) {
    LoadedSong song(syncSong());
    const audiohost::Format format{44100, 2, 16};
    std::string error;
    ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, format, false, 64, &error)) << error;
    const std::uint64_t row = rowFrames(44100, 6, 125);
    // Sixteen rows are the whole song, both patterns once, which gives marks 1 to 5. The next
    // request is longer than the song, so a replay would add marks.
    pull(row * 16, format);
    EXPECT_EQ(heard.size(), 5u);
    const std::vector<std::uint8_t> after = pull(row * 20, format);
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(PlayerTest, SilenceBeforePlaybackMatchesTheFormat) {
    for (int bits : {8, 16}) {
        Player idle;
        idle.format = {44100, 1, bits};
        // An odd length, so the 16-bit request ends in the middle of a sample and that last byte
        // must be filled too.
        std::vector<std::uint8_t> out(333, 0x55);
        playerRender(&idle, out.data(), out.size());
        // 8-bit samples are unsigned with their midpoint at 128, while 16-bit samples are signed
        // around zero.
        const std::uint8_t silence = bits == 8 ? 0x80 : 0x00;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](std::uint8_t b) { return b == silence; })) << bits;
    }
}

TEST_F(PlayerTest, RowsPlayedAgainByPatternLoopOrDelaySendTheirMarksAgain) {
    xmtest::Song song;
    song.channels = 2;
    // The tempo stays at the Song default, which the row length below takes to be 125 BPM.
    song.speed = 3;
    song.orders = {0};
    xmtest::Pattern pattern;
    pattern.rows = 6;
    pattern.at(1, 0, 2) = {0, 0, 0, 0x0E, 0x60};   // loop start
    pattern.at(1, 1, 2) = {0, 0, 0, 32, 10};
    pattern.at(2, 0, 2) = {0, 0, 0, 0x0E, 0x62};   // play rows 1..2 twice more
    pattern.at(4, 0, 2) = {0, 0, 0, 0x0E, 0xE1};   // row 4 lasts twice as long
    pattern.at(4, 1, 2) = {0, 0, 0, 32, 20};
    pattern.at(5, 1, 2) = {0, 0, 0, 32, 30};
    song.patterns = {pattern};
    LoadedSong loaded(song);
    const audiohost::Format format{44100, 2, 16};
    std::string error;
    ASSERT_TRUE(playerStart(&testPlayer, loaded.context, &loaded.marks, format, false, 64, &error)) << error;
    const std::uint64_t row = rowFrames(44100, 3, 125);
    pull(row * 12, format);
    const int expectedValues[] = {10, 10, 10, 20, 20, 30};
    // Slots 1 to 6 play rows 1 and 2 three times, slot 7 is row 3, slots 8 and 9 are the delayed
    // row 4, and slot 10 is row 5. The delayed row sends its mark once for each slot.
    const std::uint64_t expectedRows[] = {1, 3, 5, 8, 9, 10};   // row slots since the start
    ASSERT_EQ(heard.size(), std::size(expectedValues));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].value, expectedValues[i]) << i;
        EXPECT_EQ(heard[i].frame, expectedRows[i] * row) << i;
    }
}

TEST_F(PlayerTest, AnyRequestSizeIsServedExactly) {
    // The same song pulled in one piece and in uneven pieces gives the same bytes.
    const audiohost::Format format{32000, 2, 16};
    const std::uint64_t frames = rowFrames(32000, 6, 125) * 9 + 123;
    std::vector<std::uint8_t> whole, pieces;
    {
        LoadedSong song(syncSong());
        std::string error;
        ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, format, true, 64, &error));
        whole.resize(frames * 4);
        playerRender(&testPlayer, whole.data(), whole.size());
        EXPECT_EQ(playerFramesOut(&testPlayer), frames);
    }
    {
        // The first LoadedSong stopped testPlayer at the end of its block, so this run begins the
        // song afresh.
        LoadedSong song(syncSong());
        std::string error;
        ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, format, true, 64, &error));
        pieces = pull(frames, format);
    }
    EXPECT_EQ(whole, pieces);
}

TEST_F(PlayerTest, ARateThePlayerRefusesIsAnErrorWithAMessage) {
    LoadedSong song(syncSong());
    std::string error;
    EXPECT_FALSE(playerStart(&testPlayer, song.context, &song.marks, {1000, 2, 16}, true, 64, &error));
    EXPECT_NE(error.find("1000 Hz"), std::string::npos) << error;
    EXPECT_FALSE(playerPlaying(&testPlayer));
}

}  // namespace

namespace {

// The square wave held for a whole pattern, for levels and formats.
xmtest::Song toneSong() {
    xmtest::Song song;
    song.channels = 2;
    song.squareWave = true;
    xmtest::Pattern pattern;
    // Even at speed 1 and 125 BPM, 64 rows last 1.28 seconds, longer than the one second that
    // renderedLevel asks for.
    pattern.rows = 64;
    pattern.at(0, 0, 2) = {49, 1, 0, 0, 0};
    song.patterns = {pattern};
    return song;
}

// Root mean square of the rendered samples, on the 16-bit scale whatever the format.
double renderedLevel(const audiohost::Format& format, int volume) {
    LoadedSong song(toneSong());
    std::string error;
    if (!playerStart(&testPlayer, song.context, &song.marks, format, false, volume, &error)) return -1;
    const std::vector<std::uint8_t> bytes = pull(static_cast<std::uint64_t>(format.rate), format);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); i += format.bits / 8) {
        // 8-bit samples are centred on 128 and scaled up, so 192 becomes 16384. 16-bit samples are
        // joined low byte first, and the cast restores the sign: 0x00, 0xC0 becomes -16384.
        const double sample = format.bits == 8 ? (bytes[i] - 128) * 256.0
                                                : static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
        sum += sample * sample;
        ++count;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

TEST_F(PlayerTest, LevelsFollowTheMusicVolumeInEveryFormat) {
    const double full = renderedLevel({44100, 2, 16}, 64);
    // Every case below is measured against full, so a silent reference would let silence pass
    // everywhere.
    ASSERT_GT(full, 1000.0);
    // libxmp mixes 8-bit and mono itself; each format keeps the level of 16-bit stereo.
    struct Case {
        audiohost::Format format;
        int volume;
        double expected;
    } cases[] = {
        {{44100, 2, 16}, 32, full / 2},
        {{44100, 2, 16}, 16, full / 4},
        {{44100, 2, 16}, 0, 0},
        {{44100, 2, 16}, 200, full},   // volumes past 64 stay at full
        {{44100, 2, 8}, 64, full},
        {{44100, 1, 16}, 64, full},
        {{22050, 1, 8}, 64, full},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(renderedLevel(c.format, c.volume), c.expected, full * 0.02)
            << c.format.rate << " Hz " << c.format.bits << " bits " << c.format.channels
            << " channels, volume " << c.volume;
    }
}

}  // namespace

namespace {

// The marks a player meets tick by tick at 100 ticks a second, each tick as many sample
// frames as the recorder's clock gives it, until the song ends or ticks have passed.
using TickMarks = std::vector<std::tuple<int, int, int, int>>;   // tick, value, position, row
TickMarks marksByTick(const std::vector<std::uint8_t>& file, const audiohost::Format& format, bool loop,
                      bool muted, int ticks) {
    LoadedSong song(file);
    Player player;
    std::string error;
    if (!song.loaded || !song.scanned ||
        !playerStart(&player, song.context, &song.marks, format, loop, 64, &error)) {
        ADD_FAILURE() << "the song does not start: " << error;
        return {};
    }
    if (muted) playerMuteAll(&player);
    std::vector<audiohost::SongMark> met;
    player.markSink = &met;
    std::vector<std::uint8_t> out;
    TickMarks marks;
    const auto frameBytes = static_cast<std::uint64_t>(audiohost::frameBytes(format));
    for (int tick = 0; tick < ticks && !player.ended; ++tick) {
        const std::uint64_t from = std::uint64_t{static_cast<unsigned>(format.rate)} * tick / 100;
        const std::uint64_t to = std::uint64_t{static_cast<unsigned>(format.rate)} * (tick + 1) / 100;
        out.resize((to - from) * frameBytes);
        met.clear();
        playerRender(&player, out.data(), out.size());
        for (const audiohost::SongMark& mark : met) marks.emplace_back(tick, mark.value, mark.position, mark.row);
    }
    playerStop(&player);
    return marks;
}

xmtest::Cell mark(int value) { return {0, 0, 0, 32, static_cast<std::uint8_t>(value)}; }
xmtest::Cell note() { return {49, 1, 0, 0, 0}; }
xmtest::Cell effect(int type, int parameter) {
    return {0, 0, 0, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(parameter)};
}

// Speeds and tempos that change mid-pattern, down to 32 BPM and to tempos whose frames are
// not whole numbers of samples.
xmtest::Song tempoSong() {
    xmtest::Song song;
    song.channels = 3;
    song.squareWave = true;
    song.orders = {0, 1};
    xmtest::Pattern first, second;
    first.rows = 16;
    second.rows = 12;
    for (int row = 0; row < 16; ++row) first.at(row, 0, 3) = note();
    first.at(1, 1, 3) = mark(1);
    first.at(2, 2, 3) = effect(0x0F, 3);
    first.at(4, 2, 3) = effect(0x0F, 97);
    first.at(4, 1, 3) = mark(2);
    first.at(7, 2, 3) = effect(0x0F, 0x1F);
    first.at(9, 2, 3) = effect(0x0F, 32);
    first.at(9, 1, 3) = mark(3);
    first.at(11, 2, 3) = effect(0x0F, 1);
    first.at(13, 2, 3) = effect(0x0F, 255);
    first.at(15, 1, 3) = mark(4);
    second.at(0, 2, 3) = effect(0x0F, 131);
    second.at(3, 1, 3) = mark(5);
    second.at(6, 2, 3) = effect(0x0F, 2);
    second.at(6, 0, 3) = effect(0x0F, 77);   // speed and tempo on one row
    second.at(11, 1, 3) = mark(6);
    song.patterns = {first, second};
    return song;
}

// Breaks into the middle of the next pattern, a jump forward, a jump and a break on one row
// into an order naming a pattern the file does not hold, and the restart.
xmtest::Song jumpSong() {
    xmtest::Song song;
    song.channels = 2;
    song.squareWave = true;
    song.speed = 4;
    song.orders = {0, 1, 3, 2};
    song.restart = 1;
    xmtest::Pattern p0, p1, p2;
    p0.rows = 10;
    p1.rows = 20;
    p2.rows = 8;
    for (int row = 0; row < 10; ++row) p0.at(row, 0, 2) = note();
    p0.at(2, 1, 2) = mark(10);
    p0.at(3, 0, 2) = effect(0x0D, 0x15);   // to row 15 of the next pattern
    p1.at(1, 1, 2) = mark(11);
    p1.at(15, 1, 2) = mark(12);
    p1.at(17, 0, 2) = effect(0x0B, 3);     // to order 3, pattern 2
    p2.at(4, 1, 2) = mark(13);
    p2.at(5, 0, 2) = effect(0x0B, 2);
    p2.at(5, 1, 2) = effect(0x0D, 0x06);   // order 2 (pattern 3, not in the file), row 6
    song.patterns = {p0, p1, p2};
    return song;
}

// Pattern loops on two channels at once, a loop whose start is its own row, pattern delays
// inside a loop and a delay on the row that loops back.
xmtest::Song loopSong() {
    xmtest::Song song;
    song.channels = 3;
    song.squareWave = true;
    song.speed = 3;
    song.bpm = 140;
    song.orders = {0, 0};
    xmtest::Pattern p;
    p.rows = 14;
    for (int row = 0; row < 14; row += 2) p.at(row, 2, 3) = note();
    p.at(1, 0, 3) = effect(0x0E, 0x60);
    p.at(1, 2, 3) = mark(20);
    p.at(3, 1, 3) = effect(0x0E, 0xE2);
    p.at(3, 2, 3) = mark(21);
    p.at(4, 0, 3) = effect(0x0E, 0x62);
    p.at(6, 1, 3) = effect(0x0E, 0x60);
    p.at(8, 1, 3) = effect(0x0E, 0x63);
    p.at(8, 0, 3) = effect(0x0E, 0xE1);
    p.at(8, 2, 3) = mark(22);
    p.at(10, 0, 3) = effect(0x0E, 0x61);   // its start is this row: the row plays twice
    p.at(10, 2, 3) = mark(23);
    p.at(13, 2, 3) = mark(24);
    song.patterns = {p};
    return song;
}

#ifdef TOLVIN_DEMO_SONG
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

// The copy of the song that finds the marks is muted: it must meet every mark at the same
// tick as the song that is mixed and heard, in every format, looping or not.
// A build without the data (TOLVIN_BUILD_DATA off, as the sanitizer build is) has no tolvin.xm
// and holds the small songs only.
TEST_F(PlayerTest, AMutedSongMeetsEveryMarkAtTheTickTheHeardSongDoes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int ticks;
        std::size_t leastMarks;   // so that a song that plays nothing cannot pass
    };
    std::vector<Case> cases = {
        {"speeds and tempos", xmtest::write(tempoSong()), 3000, 6},
        {"breaks and jumps", xmtest::write(jumpSong()), 3000, 3},
        {"loops and delays", xmtest::write(loopSong()), 3000, 10},
    };
#ifdef TOLVIN_DEMO_SONG
    const std::vector<std::uint8_t> demoSong = readFile(TOLVIN_DEMO_SONG);
    ASSERT_FALSE(demoSong.empty()) << TOLVIN_DEMO_SONG << " is missing";
    cases.push_back({"the demo's song", demoSong, 30000, 10});
#endif
    const audiohost::Format formats[] = {{44100, 2, 16}, {11025, 1, 8}, {48000, 2, 8}};
    for (const Case& c : cases) {
        for (const audiohost::Format& format : formats) {
            for (bool loop : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(format.rate) + " Hz" +
                             (loop ? ", looping" : ""));
                // Looping, the song plays on past its end: a while longer than once through.
                const int ticks = loop ? c.ticks * 5 / 4 : c.ticks;
                const TickMarks heardMarks = marksByTick(c.file, format, loop, false, ticks);
                const TickMarks mutedMarks = marksByTick(c.file, format, loop, true, ticks);
                EXPECT_GE(heardMarks.size(), c.leastMarks);
                EXPECT_EQ(mutedMarks, heardMarks);
            }
        }
    }
}

TEST_F(PlayerTest, AMutedSongIsSilentAndTheNextStartIsHeardAgain) {
    LoadedSong song(toneSong());
    const audiohost::Format format{44100, 2, 16};
    std::string error;
    ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, format, false, 64, &error)) << error;
    playerMuteAll(&testPlayer);
    const std::vector<std::uint8_t> muted = pull(4410, format);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](std::uint8_t b) { return b == 0; }));
    ASSERT_TRUE(playerStart(&testPlayer, song.context, &song.marks, format, false, 64, &error)) << error;
    const std::vector<std::uint8_t> heardAgain = pull(4410, format);
    EXPECT_FALSE(std::all_of(heardAgain.begin(), heardAgain.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
