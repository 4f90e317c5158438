#include "tools/databuild/scene_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "tools/databuild/noise.h"
#include "tools/databuild/shapes.h"

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;

// Slot 0: a stand for object 1, which turns 15 units above this object's origin (objects
// 0 and 1 stand at heights -5 and 10): a tilted ring around it and a pedestal below it.
// Start-up scales the object to a radius of 50; the pedestal's foot, on the axis, sets
// that radius, so everything keeps the size it is modelled with here.
Mesh gyroscopeStand() {
    TubeStyle style;
    style.segments = 24, style.sides = 6, style.radius = 2.6, style.repeatsU = 4;
    std::vector<V3> path;
    const double tilt = 0.38;
    for (int i = 0; i < style.segments; ++i) {
        const double t = 2 * pi * i / style.segments;
        const double x = 27 * std::cos(t), z = 27 * std::sin(t);
        path.push_back({x, -15 - z * std::sin(tilt), z * std::cos(tilt)});
    }
    Mesh stand = tube(path, style);
    // The pedestal, y down: a cup under the sphere, a slender stem, a wide foot.
    const Mesh pedestal = lathe({{0.5, 6}, {8, 8}, {6.5, 10.5}, {3, 12}, {2.4, 20}, {3.6, 30}, {2.4, 38},
                                 {6, 43}, {14, 46}, {13, 48}, {0.5, 49.99}}, 12, 2);
    appendMesh(&stand, pedestal);
    untiltForAngle64(&stand);
    return stand;
}

// Slot 4: the dome around the viewer in the text-panel scene, seen from inside: a geodesic
// shell whose faces map the four sky panels of the texture, a panel to each band of height,
// each face turning its panel a third further than the last. As the dome turns, the stretch
// of sky in view changes.
Mesh dome() {
    Mesh m = icosphere(1);
    std::vector<int> order(m.faces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    auto height = [&](int f) {
        const Face& face = m.faces[f];
        return m.positions[face.v[0]].y + m.positions[face.v[1]].y + m.positions[face.v[2]].y;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return height(a) < height(b); });
    const int perPanel = static_cast<int>(order.size()) / domePanelCount;
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        Face& f = m.faces[order[rank]];
        const DomePanel& p = domePanels[std::min(domePanelCount - 1, static_cast<int>(rank) / perPanel)];
        const int turn = order[rank] % 3;
        for (int k = 0; k < 3; ++k) {
            f.uv[2 * k] = static_cast<std::uint8_t>(p.u[(k + turn) % 3]);
            f.uv[2 * k + 1] = static_cast<std::uint8_t>(p.v[(k + turn) % 3]);
        }
    }
    flipInside(&m);
    return m;
}

// Slot 9: the plain of the camera flight. Its origin stands 5 below the camera's zero;
// the flight keeps to |x| <= 15 and runs from 66 behind to 61 beyond the origin, so the
// valley floor is flat there and hills rise at its sides and ends.
Mesh plain() {
    Mesh m;
    const int columns = 32, rows = 32;
    const double x0 = -64, z0 = -80, cellX = 4, cellZ = 5;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double x = x0 + c * cellX, z = z0 + r * cellZ;
            const double side = std::max(0.0, std::fabs(x) - 27);
            const double end = std::max(0.0, std::fabs(z) - 68);
            const double rough = fractalNoise(static_cast<float>(x / 14), static_cast<float>(z / 14), 3, 91);
            const double height = side * (0.35 + 0.6 * rough) + end * 0.9 + 0.8 * rough;
            addVertex(&m, {x, -height, z});
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int p00 = r * (columns + 1) + c, p10 = p00 + 1, p01 = p00 + columns + 1, p11 = p01 + 1;
            addFaceFacing(&m, p00, p10, p11, {0, -1, 0}, {0, 0, 255, 0, 255, 255});
            addFaceFacing(&m, p00, p11, p01, {0, -1, 0}, {0, 0, 255, 255, 0, 255});
        }
    smoothNormals(&m);
    untiltForAngle64(&m);
    return m;
}

// Slot 10: two rows of stone pillars along the valley, two gates across it.
Mesh colonnade() {
    Mesh m;
    for (int k = 0; k < 10; ++k) {
        const double z = -72 + 16 * k;
        for (double x : {-22.0, 22.0}) addBox(&m, {x - 2, -22, z - 2}, {x + 2, 1, z + 2});
    }
    for (double z : {-40.0, 24.0}) addBox(&m, {-24, -25.5, z - 2.5}, {24, -22, z + 2.5});
    untiltForAngle64(&m);
    return m;
}

// Slot 11: the silhouette, drawn flat in colour 0, that flies away spinning in one scene and
// comes back spinning in a later one: a boomerang. The scenes spin it in the plane of the
// screen, so its outline must read at every turn; it turns about its elbow, which also
// fills the view at the start. Eighteen points, for the budget of 47 vertices and faces.
Mesh boomerang() {
    // Two arms in a wide V, each bowed outwards and narrowing to a rounded tip; y down.
    const V3 along{0.82, -0.57, 0}, out{0.57, 0.82, 0};
    auto width = [](double t) { return 0.28 - 0.08 * t; };
    auto centre = [&](double t) { return along * (0.9 * t) + out * (0.06 * std::sin(pi * t)); };
    auto edge = [&](double t, double side) { return centre(t) + out * (side * width(t) / 2); };
    std::vector<V3> half = {edge(0.15, 1), edge(0.5, 1), edge(0.85, 1)};
    const V3 tip = centre(1);
    const double r = width(1) / 2;
    half.push_back(tip + (out * 0.7 + along * 0.7) * r);
    half.push_back(tip + along * r);
    half.push_back(tip + (out * -0.7 + along * 0.7) * r);
    half.push_back(edge(0.7, -1));
    half.push_back(edge(0.3, -1));
    std::vector<Point2> outline = {{0, 0.17}};
    for (const V3& p : half) outline.push_back({p.x, p.y});
    outline.push_back({0, -0.17});
    for (auto it = half.rbegin(); it != half.rend(); ++it) outline.push_back({-it->x, it->y});
    Mesh m = flatOutline(outline);
    untiltForAngle64(&m);
    return m;
}

}  // namespace

V3 lensNormal(V3 p) { return normalised(V3{p.x, p.y, p.z * lensMagnification}); }

namespace {

// Slot 5: the text panel, a mirror ball that shows the middle of its texture, where the lines
// are stamped. Its vertex normals lean towards the axis that faces the viewer at the scene's
// start (see lensNormal), which magnifies the middle of the reflection; as the ball tumbles the
// lettering swells and narrows a little, and the rim always shows the disc's outer ring.
Mesh textPanel() {
    Mesh m = icosphere(2);
    for (std::size_t i = 0; i < m.positions.size(); ++i) m.normals[i] = lensNormal(m.positions[i]);
    return m;
}

// Slot 12: a gimbal, seen turning about its upright axis: an upright outer ring, a tilted
// inner ring and a spiked core. The rings swing from face-on to edge-on and back, so every
// step of the turn shows, where a mirrored sphere would look still.
Mesh gimbal() {
    TubeStyle style;
    style.segments = 22, style.sides = 4, style.radius = 0.09;
    std::vector<V3> outer, inner;
    const double tilt = 0.6;
    for (int i = 0; i < style.segments; ++i) {
        const double t = 2 * pi * i / style.segments;
        outer.push_back({std::cos(t), std::sin(t), 0});
        inner.push_back({0.74 * std::cos(t), 0.74 * std::sin(t) * std::sin(tilt), 0.74 * std::sin(t) * std::cos(tilt)});
    }
    Mesh m = tube(outer, style);
    appendMesh(&m, tube(inner, style));
    Mesh core = spikyOctahedron(1.2);
    fitRadius(&core, 0.55);
    appendMesh(&m, core);
    untiltForAngle64(&m);
    return m;
}

// Slot 1: the rotor the stand holds: a heavy flywheel with a raised hub on its axle, the
// wheel of a gyroscope, so that its tumbling reads as a spinning top would.
Mesh rotor() {
    return lathe({{0.01, -1.0}, {0.08, -0.97}, {0.08, -0.3}, {0.24, -0.25}, {0.5, -0.22}, {0.7, -0.16},
                  {0.78, -0.08}, {0.78, 0.08}, {0.7, 0.16}, {0.5, 0.22}, {0.24, 0.25}, {0.08, 0.3},
                  {0.08, 0.97}, {0.01, 1.0}}, 14, 2);
}

Mesh smoothTorus() {
    TubeStyle style;
    style.segments = 20, style.sides = 8, style.radius = 0.42;
    return tube(circlePath(20, 1.0), style);
}

Mesh knot(int segments, int p, int q, double minor, double radius) {
    TubeStyle style;
    style.segments = segments, style.sides = 5, style.radius = radius;
    return tube(torusKnotPath(segments, p, q, 1.0, minor), style);
}

Mesh upright(Mesh m) {
    untiltForAngle64(&m);
    return m;
}

}  // namespace

Mesh sceneObject(int slot) {
    switch (slot) {
    case 0: return gyroscopeStand();
    case 1: return rotor();
    case 2: return spikyIcosahedron(0.9);
    case 3: return smoothTorus();
    case 4: return dome();
    case 5: return textPanel();
    case 6: return spikyOctahedron(1.2);
    case 7: return upright(starBlade(6, 1.0, 0.42, 0.28));
    case 8: return knot(40, 2, 3, 0.45, 0.25);
    case 9: return plain();
    case 10: return colonnade();
    case 11: return boomerang();
    case 12: return gimbal();
    case 13: return knot(56, 2, 5, 0.4, 0.17);
    case 14: return upright(brilliant());
    case 15: return twistedBand(64, 1.0, 0.55, 2);
    case 16: return upright(fighter());
    default: throw std::out_of_range("no object slot " + std::to_string(slot));
    }
}

}  // namespace databuild
