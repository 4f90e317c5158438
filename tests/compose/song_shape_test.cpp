// SPDX-License-Identifier: MIT
// The song as it sounds against the picture: rendered by libxmp, as the demo plays it, and
// measured where the picture asks something of the music.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tools/compose/arrangement.h"
#include "tools/compose/cue_sheet.h"

using namespace compose;

namespace {

constexpr int rate = 44100;

// The composed song, rendered from its start for `seconds`, as interleaved stereo.
std::vector<std::int16_t> renderSong(double seconds) {
    ComposedSong song;
    std::string error;
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(composeSong(cueSheetPlan(), &song, &error)) << error;
    EXPECT_TRUE(writeXm(song.module, &bytes, &error)) << error;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * rate) * 2);
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        ADD_FAILURE() << "libxmp cannot load the song";
        xmp_free_context(context);
        return {};
    }
    EXPECT_EQ(xmp_start_player(context, rate, 0), 0);
    EXPECT_EQ(xmp_play_buffer(context, pcm.data(), static_cast<int>(pcm.size() * sizeof(std::int16_t)), 0), 0);
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return pcm;
}

// Mean power between two times, in dB below full scale.
double levelDb(const std::vector<std::int16_t>& pcm, double from, double to) {
    const auto first = static_cast<std::size_t>(from * rate) * 2;
    const auto last = std::min(pcm.size(), static_cast<std::size_t>(to * rate) * 2);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    const double mean = sum / std::max<std::size_t>(1, last - first) / (32768.0 * 32768.0);
    return 10.0 * std::log10(std::max(mean, 1e-12));
}

double sceneCue(const char* what) {
    for (const SceneCue& cue : sceneCueSheet)
        if (std::strcmp(cue.what, what) == 0) return cue.seconds;
    ADD_FAILURE() << "no moment \"" << what << "\" on the cue sheet";
    return 0;
}

// While the spinning objects fade to black the music falls quiet with them, well below the
// groove that played over them, and only picks up as the next picture fades in.
TEST(SongShape, FallsQuietWhileTheSpinningObjectsFadeToBlack) {
    const double fade = sceneCue("the spinning objects fade to black");
    const double dawn = sceneCue("the rotating picture fades in");
    const std::vector<std::int16_t> pcm = renderSong(dawn + 1.0);
    ASSERT_FALSE(pcm.empty());
    const double groove = levelDb(pcm, fade - 6.0, fade);
    const double dark = levelDb(pcm, fade + 0.5, dawn);
    EXPECT_LT(dark, groove - 10.0) << "groove " << groove << " dB, under the fade " << dark << " dB";
}

// The closing fade takes the volume to nothing as the program ends. The song's own last phrase
// plays inside that fade and has died away by the end, neither cut off nor finished early.
TEST(SongShape, TheLastPhraseDiesAwayAsTheProgramEnds) {
    const double fadeStart = markCueSheet[std::size(markCueSheet) - 1].seconds;
    const std::vector<std::int16_t> pcm = renderSong(programEndSeconds + 2.0);
    ASSERT_FALSE(pcm.empty());
    double lastSound = 0;
    for (double t = fadeStart; t + 0.05 <= programEndSeconds + 2.0; t += 0.05)
        if (levelDb(pcm, t, t + 0.05) > -60.0) lastSound = t + 0.05;
    EXPECT_LE(lastSound, programEndSeconds) << "the song still sounds when the program ends";
    EXPECT_GE(lastSound, programEndSeconds - 2.5) << "the song is over " << programEndSeconds - lastSound
                                                  << " s before the program ends";
    const double middle = fadeStart + (programEndSeconds - fadeStart) / 2;
    EXPECT_GT(levelDb(pcm, middle, middle + 1.0), -40.0) << "no phrase is playing half way through the fade";
}

}  // namespace
