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
// shell whose every face maps the same triangular panel of the texture, large enough that
// its texels stay about a pixel on screen.
Mesh dome() {
    Mesh m = icosphere(1);
    const DomePanel& p = domePanel;
    for (Face& f : m.faces) {
        for (int k = 0; k < 3; ++k) {
            f.uv[2 * k] = static_cast<std::uint8_t>(p.u[k]);
            f.uv[2 * k + 1] = static_cast<std::uint8_t>(p.v[k]);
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

// Slot 5: the text panel, a mirror that reflects the band of its texture where the lines
// are stamped. Any closed convex mirror shows every normal that faces the viewer, so the
// band stays in view whichever way the panel turns; a flattened ellipsoid spreads it wide
// across its face.
Mesh textPanel() { return ellipsoid(1.45, 1.1, 0.9, 18, 11); }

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

// A diamond-winged ship, nose along +x, y down, wings along z: a hull that swells into its
// wings, lofted through cross-sections from nose to tail, with twin fins canted outwards.
// The wing tips sit a little behind the middle of its length, and its span, 1.6, is near its
// length, 1.98, so its outline fills a circle, not the corner of one; every facet is its own
// plane, so the chrome breaks up.
Mesh diamondShip() {
    Mesh m;
    // Each station: its place along the ship, the half-span of the wing there, and the hull's
    // half-width, height above the wing and depth below it.
    struct Station {
        double x, span, hull, top, belly;
    };
    const std::vector<Station> stations = {
        {0.72, 0.12, 0.11, 0.12, 0.09},  {0.4, 0.32, 0.17, 0.2, 0.13},   {0.1, 0.5, 0.2, 0.25, 0.16},
        {-0.2, 0.69, 0.21, 0.25, 0.16},  {-0.38, 0.8, 0.21, 0.23, 0.15}, {-0.5, 0.8, 0.21, 0.22, 0.15},
        {-0.75, 0.48, 0.2, 0.2, 0.14},   {-0.98, 0.28, 0.18, 0.16, 0.12}};
    const double skin = 0.045;   // the wing's half-thickness halfway out
    // A convex section, wing tip first, over the hull and back under it.
    auto section = [skin](const Station& s) {
        const double wing = s.hull + 0.5 * (s.span - s.hull);
        const std::vector<Point2> around = {{s.span, 0},      {wing, -skin},    {s.hull, -0.6 * s.top},
                                            {0.45 * s.hull, -s.top}, {-0.45 * s.hull, -s.top}, {-s.hull, -0.6 * s.top},
                                            {-wing, -skin},   {-s.span, 0},     {-wing, skin},
                                            {-s.hull, 0.6 * s.belly}, {0, s.belly}, {s.hull, 0.6 * s.belly},
                                            {wing, skin}};
        std::vector<V3> points;
        for (const Point2& p : around) points.push_back({s.x, p.y, p.x});
        return points;
    };
    const double lean = 0.6;
    const std::vector<V3> first = section(stations.front());
    const int n = static_cast<int>(first.size());
    const V3 nose{1.0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const V3 mid = (first[i] + first[(i + 1) % n]) * 0.5;
        addFacet(&m, nose, first[i], first[(i + 1) % n], V3{0.3, mid.y, mid.z}, {}, lean);
    }
    for (std::size_t k = 0; k + 1 < stations.size(); ++k) {
        const std::vector<V3> a = section(stations[k]), b = section(stations[k + 1]);
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const V3 mid = (a[i] + a[j] + b[i] + b[j]) * 0.25;
            const V3 out{0, mid.y, mid.z};   // the sections are convex: away from the axis is out
            addFacet(&m, a[i], a[j], b[j], out, {}, lean);
            addFacet(&m, a[i], b[j], b[i], out, {}, lean);
        }
    }
    // The tail: a shallow cone over the last section, the exhausts.
    const std::vector<V3> last = section(stations.back());
    const V3 tail{stations.back().x - 0.02, 0, 0};
    for (int i = 0; i < n; ++i) addFacet(&m, tail, last[i], last[(i + 1) % n], V3{-1, 0, 0}, {}, 0.3);
    // Twin fins on the hull's back, canted outwards, seen from either side.
    const double fin = 0.4, cant = 0.45;
    for (double side : {-1.0, 1.0}) {
        const V3 root0{-0.3, -0.22, 0.17 * side}, root1{-0.92, -0.15, 0.17 * side};
        const V3 out{0, -std::cos(cant), std::sin(cant) * side};
        const V3 tip0 = V3{-0.88, -0.15, 0.17 * side} + out * fin, tip1 = V3{-0.64, -0.15, 0.17 * side} + out * fin;
        for (double face : {-1.0, 1.0}) {
            const V3 facing = V3{0, std::sin(cant) * side, std::cos(cant)} * face;
            addFacet(&m, root0, root1, tip0, facing, {}, lean);
            addFacet(&m, root0, tip0, tip1, facing, {}, lean);
        }
    }
    return m;
}

// Slot 16: the ship of the sliding scene, in a field of stars. The scene slides the object
// from x 50 to -40 at depth 50, where the screen is 62 units wide and 39 high, turning it
// about the upright a half turn every 256 ticks. The ship climbs, nose straight up, so the
// turn is its roll and the screen's height takes its length; its wings then sweep from
// broadside to edge-on and back, and it stays whole on screen while it is within about 20
// of the centre, more than half of the scene. Start-up sizes the object so that its
// farthest point lies 25 units out: the stars, on a sphere of that radius, set the size,
// and the ship's own farthest point is 0.74 of it, as large as it can be before its nose and
// tail touch the screen's top and bottom at the centre. The stars face inwards, so only
// those behind the ship are drawn; they turn with it, and the roll reads as the stars
// wheeling past. Their normals stand upright, which the turn leaves alone: every star
// samples the one texel (128, 0), which the gold keeps near white.
Mesh slidingShip() {
    Mesh m = diamondShip();
    auto place = [&m](auto turn) {
        for (V3& p : m.positions) p = turn(p);
        for (V3& n : m.normals) n = normalised(turn(n));
        for (Face& f : m.faces) f.normal = normalised(turn(f.normal));
    };
    // About the middle of its length and span, in the plane of its wings, so that it rolls
    // on its own axis.
    V3 low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const V3& p : m.positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const V3 middle{(low.x + high.x) / 2, 0, (low.z + high.z) / 2};
    place([middle](V3 p) { return p - middle; });
    // Nose up; then turned about the upright so that it shows its wing as it comes in.
    place([](V3 p) { return V3{p.y, -p.x, p.z}; });
    const double phase = 30 * pi / 180;
    place([c = std::cos(phase), s = std::sin(phase)](V3 p) { return V3{p.x * c + p.z * s, p.y, -p.x * s + p.z * c}; });
    double farthest = 0;
    for (const V3& p : m.positions) farthest = std::max(farthest, length(p));
    const double radius = farthest / 0.74;
    // The object stands 2 above the eye: the ship 2 lower, on the middle of the screen.
    for (V3& p : m.positions) p.y += 2 * radius / 25.0;
    // Most stars are specks, a few are larger, as if nearer.
    for (int i = 0; i < 60; ++i) {
        const double near = hashUnit(i, 3, 161);
        const double starSize = (0.3 + 0.9 * near * near * near) * radius / 25.0;
        const double z = 2 * hashUnit(i, 1, 161) - 1, a = 2 * pi * hashUnit(i, 2, 161);
        const V3 d{std::sqrt(1 - z * z) * std::cos(a), std::sqrt(1 - z * z) * std::sin(a), z};
        const V3 side = normalised(cross(d, std::fabs(d.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}));
        const V3 up = cross(d, side);
        const V3 centre = d * radius;
        const V3 upright{0, -1, 0};
        const int a0 = addVertex(&m, centre + side * starSize, upright);
        const int a1 = addVertex(&m, centre + up * starSize - side * (starSize * 0.5), upright);
        const int a2 = addVertex(&m, centre - up * starSize - side * (starSize * 0.5), upright);
        addFaceFacing(&m, a0, a1, a2, d * -1.0, {128, 0, 128, 0, 128, 0});
    }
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
    case 16: return slidingShip();
    default: throw std::out_of_range("no object slot " + std::to_string(slot));
    }
}

}  // namespace databuild
