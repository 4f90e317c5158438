// SPDX-License-Identifier: MIT
#include "tools/databuild/backdrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/databuild/shapes.h"

namespace databuild {
namespace {

// The squares of the top-right and bottom-left corners that lie wholly outside the lens's disc
// (radius 128 about the texture's middle, and a texel to spare), darkest first.
const std::vector<PatchSquare>& patches() {
    static const std::vector<PatchSquare> all = [] {
        std::vector<PatchSquare> out;
        auto outside = [](int u, int v) { return std::hypot(u - 127.5, v - 127.5) >= 129.5; };
        for (int corner = 0; corner < 2; ++corner)
            for (int j = 0; j < 6; ++j)
                for (int i = 0; i < 6; ++i) {
                    const int u = corner == 0 ? 256 - (i + 1) * (patchSize + 1) : i * (patchSize + 1);
                    const int v = corner == 0 ? j * (patchSize + 1) : 256 - (j + 1) * (patchSize + 1);
                    const int w = patchSize - 1;
                    if (outside(u, v) && outside(u + w, v) && outside(u, v + w) && outside(u + w, v + w)) out.push_back({u, v});
                }
        return out;
    }();
    return all;
}

}  // namespace

int starToneCount() { return static_cast<int>(patches().size()); }

PatchSquare starPatch(int tone) { return patches()[static_cast<std::size_t>(std::clamp(tone, 0, starToneCount() - 1))]; }

float starPatchTone(int tone) { return static_cast<float>(tone) / static_cast<float>(starToneCount() - 1); }

float starLight(V3 normal) {
    // A key light from above and to the left in front, wrapped round so that faces turned from
    // it still fall off by degrees: every face a tone of its own, the lit ones bright.
    const V3 key = normalised(V3{-0.5, -0.65, -0.55});
    const double wrapped = (dot(normal, key) + 1) / 2;
    return static_cast<float>(std::clamp(0.04 + 0.96 * wrapped * wrapped, 0.0, 1.0));
}

Mesh backdropMesh() {
    Mesh m;
    // The star: fourteen spikes, six along the axes and eight between them, rising from the
    // twelve corners of a cuboctahedron; each spike the pyramid over the corners nearest it.
    std::vector<V3> valleys;
    for (int zero = 0; zero < 3; ++zero)
        for (int a : {-1, 1})
            for (int b : {-1, 1}) {
                double c[3];
                c[zero] = 0, c[(zero + 1) % 3] = a, c[(zero + 2) % 3] = b;
                valleys.push_back(normalised(V3{c[0], c[1], c[2]}));
            }
    for (const V3& v : valleys) addVertex(&m, v * starBodyRadius, v);
    std::vector<V3> tips = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int x : {-1, 1})
        for (int y : {-1, 1})
            for (int z : {-1, 1}) tips.push_back(normalised(V3{double(x), double(y), double(z)}));
    const int tones = starToneCount();
    for (const V3& direction : tips) {
        const int tip = addVertex(&m, direction * starTipRadius, direction);
        // The corners around this spike, in turn about it.
        std::vector<int> ring;
        for (int i = 0; i < static_cast<int>(valleys.size()); ++i)
            if (dot(valleys[i], direction) > 0.5) ring.push_back(i);
        const V3 side = normalised(cross(direction, std::fabs(direction.x) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0}));
        const V3 up = cross(direction, side);
        std::sort(ring.begin(), ring.end(), [&](int p, int q) {
            return std::atan2(dot(valleys[p], up), dot(valleys[p], side)) < std::atan2(dot(valleys[q], up), dot(valleys[q], side));
        });
        for (std::size_t e = 0; e < ring.size(); ++e) {
            const int p = ring[e], q = ring[(e + 1) % ring.size()];
            const V3 centre = (m.positions[p] + m.positions[q] + m.positions[tip]) * (1.0 / 3);
            addFaceFacing(&m, p, q, tip, centre);
            const int tone = static_cast<int>(std::lround(starLight(m.faces.back().normal) * (tones - 1)));
            const PatchSquare s = starPatch(tone);
            const auto at = [](int t) { return static_cast<std::uint8_t>(t); };
            m.faces.back().uv = {at(s.u + 1), at(s.v + 1), at(s.u + patchSize - 2), at(s.v + 1), at(s.u + 1), at(s.v + patchSize - 2)};
        }
    }
    // The sky: an icosahedron seen from inside, its corners setting the object's size, each
    // face a stretch of cloud turned a third further than the last.
    const Mesh sky = icosphere(0);
    const int base = static_cast<int>(m.positions.size());
    for (const V3& p : sky.positions) addVertex(&m, p, p * -1.0);
    int k = 0;
    for (const Face& f : sky.faces) {
        const V3 centre = (sky.positions[f.v[0]] + sky.positions[f.v[1]] + sky.positions[f.v[2]]) * (1.0 / 3);
        addFaceFacing(&m, base + f.v[0], base + f.v[1], base + f.v[2], centre * -1.0);
        const TextureTriangle& p = skyPanels[k % skyPanelCount];
        const int turn = k % 3;
        Face& face = m.faces.back();
        for (int c = 0; c < 3; ++c) {
            face.uv[2 * c] = static_cast<std::uint8_t>(p.u[(c + turn) % 3]);
            face.uv[2 * c + 1] = static_cast<std::uint8_t>(p.v[(c + turn) % 3]);
        }
        ++k;
    }
    return m;
}

}  // namespace databuild
