// SPDX-License-Identifier: MIT
#include "hosts/recorder/frame_profile.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tolvin {

namespace {

// Gathers real-time samples of drawing and of renderScene into one record per scene, and prints
// them as a table. A frame's drawing time runs from frameProfileWaitEnded to the next
// frameProfileRetraceWait, stays in the shared Profile, and enters the newest scene when
// frameProfileFrameShown follows. That state has no lock, so the calls must not overlap across
// threads.
struct SceneTimes {
    int scene = 0;
    std::vector<std::uint64_t> drawing;   // nanoseconds per shown frame
    std::vector<std::uint64_t> render;    // nanoseconds per renderScene call
    // -1 means no polygon count has come in, so a frame that drew 0 polygons still registers.
    std::int32_t heaviestPolygons = -1;
    std::int32_t heaviestTick = 0;
};

struct Profile {
    bool active = false;
    std::vector<SceneTimes> scenes;
    bool drawing = false;                  // between the end of a wait and the next retrace wait
    std::chrono::steady_clock::time_point drawStart;
    std::uint64_t frameDrawing = 0;        // the drawing time of the frame about to be shown
    bool frameMeasured = false;
    std::int32_t framePolygons = -1;       // the most any renderScene of this frame drew
};

Profile& profile() {
    static Profile state;
    return state;
}

SceneTimes& currentScene() {
    Profile& p = profile();
    // Frames before the first scene (the title's fade-in) count as scene 0.
    if (p.scenes.empty()) p.scenes.push_back(SceneTimes{});
    // The reference points into the vector: the next scene pushed may move it, so it must not be
    // kept.
    return p.scenes.back();
}

// The value below which the given share of the samples lie (nearest rank); 0 for none.
std::uint64_t quantile(std::vector<std::uint64_t> samples, double share) {
    if (samples.empty()) return 0;
    // Rounds up without lifting a whole rank: 5 samples at 0.5 give 3.499999, rank 3; 10 give
    // 5.999999, rank 5.
    std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(samples.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, samples.size());
    // This reorders samples, which is why they are taken by value.
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank - 1), samples.end());
    return samples[rank - 1];
}

double microseconds(std::uint64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1000.0; }

}  // namespace

void frameProfileStart() {
    profile() = Profile{};
    profile().active = true;
}

void frameProfileReset() {
    profile() = Profile{};
}

void frameProfileRenderTimed(std::uint64_t nanoseconds, std::int32_t polygons) {
    Profile& p = profile();
    if (!p.active) return;
    currentScene().render.push_back(nanoseconds);
    // The time goes to the scene current now, the polygon count to the scene current when the
    // frame is shown.
    p.framePolygons = std::max(p.framePolygons, polygons);
}

bool frameProfileActive() { return profile().active; }

void frameProfileScene(int scene) {
    Profile& p = profile();
    if (!p.active) return;
    SceneTimes times;
    times.scene = scene;
    p.scenes.push_back(std::move(times));
}

void frameProfileWaitEnded() {
    Profile& p = profile();
    if (!p.active) return;
    p.drawing = true;
    // Repeated calls restart the measurement, so only the stretch after the last wait counts.
    p.drawStart = std::chrono::steady_clock::now();
}

void frameProfileRetraceWait() {
    Profile& p = profile();
    if (!p.active || !p.drawing) return;
    p.drawing = false;
    // The steady clock is needed here, since the recorder's virtual time stands still while the
    // program draws.
    p.frameDrawing = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - p.drawStart).count());
    p.frameMeasured = true;
}

void frameProfileFrameShown(std::int32_t tick) {
    Profile& p = profile();
    if (!p.active) return;
    SceneTimes& scene = currentScene();
    if (p.frameMeasured) scene.drawing.push_back(p.frameDrawing);
    // On a tie the earlier tick stays.
    if (p.framePolygons > scene.heaviestPolygons) {
        scene.heaviestPolygons = p.framePolygons;
        scene.heaviestTick = tick;
    }
    // Cleared so that a next frame without a retrace wait adds no sample instead of repeating this
    // one.
    p.frameMeasured = false;
    p.framePolygons = -1;
}

void frameProfilePrint(std::FILE* out) {
    const Profile& p = profile();
    if (!p.active) return;
    std::fprintf(out,
                 "scene  frames  drawing us: median     p99     max   renderScene us: calls  median     p99     max"
                 "   heaviest: polygons  tick\n");
    for (const SceneTimes& s : p.scenes) {
        if (s.drawing.empty() && s.render.empty()) continue;
        std::fprintf(out, "%5d  %6zu  %18.1f %7.1f %7.1f  %22zu %7.1f %7.1f %7.1f", s.scene, s.drawing.size(),
                     microseconds(quantile(s.drawing, 0.5)), microseconds(quantile(s.drawing, 0.99)),
                     microseconds(quantile(s.drawing, 1.0)), s.render.size(), microseconds(quantile(s.render, 0.5)),
                     microseconds(quantile(s.render, 0.99)), microseconds(quantile(s.render, 1.0)));
        // A scene whose shown frames had no renderScene call gets dashes.
        if (s.heaviestPolygons >= 0) {
            std::fprintf(out, "  %19d %5d\n", s.heaviestPolygons, s.heaviestTick);
        } else {
            std::fprintf(out, "  %19s %5s\n", "-", "-");
        }
    }
}

}  // namespace tolvin
