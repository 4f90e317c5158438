// SPDX-License-Identifier: MIT
#include "tools/databuild/shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace databuild {
namespace {

// Turns a few numbers, a path, a profile or an outline into a triangle mesh, with y growing
// downwards and the front towards -z. Faceted shapes go through addFacet, which gives each
// triangle three vertices of its own and so keeps the edges hard. Smooth ones share vertices
// between faces and take their normals from a formula or from smoothNormals, called after the last
// face. Builders mostly pass a rough outward direction with each triangle, so their corner lists
// need no particular winding. Paths and rings do not repeat their first point: the builders close
// them by wrapping indices.
constexpr double pi = std::numbers::pi;

V3 centroid(const Mesh& m, int a, int b, int c) {
    return (m.positions[a] + m.positions[b] + m.positions[c]) * (1.0 / 3.0);
}

struct Solid {
    std::vector<V3> points;
    std::vector<std::array<int, 3>> faces;
};

// The corners are the cyclic arrangements of (±1, ±t, 0) with t the golden ratio, which makes all
// 30 edges equally long. Normalising then puts the 12 points on the unit sphere, as split and
// spiky expect.
Solid icosahedron() {
    const double t = (1 + std::sqrt(5.0)) / 2;
    Solid s;
    s.points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (V3& p : s.points) p = normalised(p);
    s.faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
               {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    return s;
}

// Cuts each triangle into four and pushes the new points out to the unit sphere. The old points
// keep their indices because out starts as a copy of them. One split takes the icosahedron from 12
// points and 20 faces to 42 points (one more for each of 30 edges) and 80 faces.
Solid split(const Solid& in) {
    Solid out;
    out.points = in.points;
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
        // Two neighbouring faces name their common edge in opposite orders. Sorting the pair lets
        // the second face find the first one's midpoint; otherwise the point would be doubled and
        // the surface no longer joined there.
        const auto key = std::minmax(a, b);
        const auto found = middle.find(key);
        if (found != middle.end()) return found->second;
        out.points.push_back(normalised(in.points[a] + in.points[b]));
        const int index = static_cast<int>(out.points.size()) - 1;
        middle[key] = index;
        return index;
    };
    for (const auto& f : in.faces) {
        const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
        out.faces.push_back({f[0], ab, ca});
        out.faces.push_back({f[1], bc, ab});
        out.faces.push_back({f[2], ca, bc});
        out.faces.push_back({ab, bc, ca});
    }
    return out;
}

Solid sphereSolid(int splits) {
    Solid s = icosahedron();
    for (int i = 0; i < splits; ++i) s = split(s);
    return s;
}

// Rounds to the nearest texel and holds the result in 0..255. The far end of a texture repeat,
// 256, thus becomes 255 instead of wrapping to 0, which would run the whole picture backwards
// across one face.
std::uint8_t texel(double t) { return static_cast<std::uint8_t>(std::clamp(std::lround(t), 0L, 255L)); }

}  // namespace

// The outward direction only has to lie on the right side of the triangle; its length does not
// matter. The face keeps the true flat normal, while the vertex normals lean towards the corner's
// direction from the origin, so the shape should be built around the origin. A lean of 0 leaves
// them flat.
void addFacet(Mesh* mesh, V3 a, V3 b, V3 c, V3 outward, std::array<std::uint8_t, 6> uv, double lean) {
    V3 n = normalised(cross(b - a, c - a));
    if (dot(n, outward) < 0) {
        // Swapping two corners reverses the winding. The texture coordinates are stored as u, v
        // per corner, so entries 2, 3 and 4, 5 must move along with b and c.
        std::swap(b, c);
        std::swap(uv[2], uv[4]);
        std::swap(uv[3], uv[5]);
        n = n * -1.0;
    }
    auto leaning = [n, lean](V3 p) { return normalised(n + normalised(p) * lean); };
    const int i = addVertex(mesh, a, leaning(a)), j = addVertex(mesh, b, leaning(b)), k = addVertex(mesh, c, leaning(c));
    mesh->faces.push_back({{i, j, k}, uv, n});
}

Mesh icosphere(int splits) {
    const Solid s = sphereSolid(splits);
    Mesh m;
    // On a unit sphere around the origin a point is its own normal, so no smoothing pass is
    // needed.
    for (const V3& p : s.points) addVertex(&m, p, p);
    for (const auto& f : s.faces) addFaceFacing(&m, f[0], f[1], f[2], centroid(m, f[0], f[1], f[2]));
    return m;
}

Mesh facetedIcosphere(int splits) {
    const Solid s = sphereSolid(splits);
    Mesh m;
    for (const auto& f : s.faces) {
        const V3 a = s.points[f[0]], b = s.points[f[1]], c = s.points[f[2]];
        // The sum of the corners points from the origin through the triangle's middle, which is
        // outward for a solid around the origin.
        addFacet(&m, a, b, c, a + b + c);
    }
    return m;
}

namespace {

// Replaces each face by the three sides of a pyramid whose apex lies 1 + spike from the origin.
// The covered face itself is left out. The icosahedron gives 60 facets this way and the octahedron
// 24.
Mesh spiky(const Solid& s, double spike) {
    Mesh m;
    for (const auto& f : s.faces) {
        const V3 a = s.points[f[0]], b = s.points[f[1]], c = s.points[f[2]];
        const V3 apex = normalised(a + b + c) * (1 + spike);
        addFacet(&m, a, b, apex, a + b + apex);
        addFacet(&m, b, c, apex, b + c + apex);
        addFacet(&m, c, a, apex, c + a + apex);
    }
    return m;
}

}  // namespace

Mesh spikyIcosahedron(double spike) { return spiky(icosahedron(), spike); }

Mesh spikyOctahedron(double spike) {
    Solid s;
    s.points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    s.faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    return spiky(s, spike);
}

std::vector<V3> circlePath(int points, double radius) {
    std::vector<V3> path;
    for (int i = 0; i < points; ++i) {
        const double t = 2 * pi * i / points;
        path.push_back({radius * std::cos(t), radius * std::sin(t), 0});
    }
    return path;
}

// While the path goes p times round the z axis, it goes q times round the ring's cross-section, so
// its distance from the axis stays between major - minor and major + minor. Whole p and q make it
// close; 2 and 3 give a trefoil. If they share a factor, the same loop is run more than once.
std::vector<V3> torusKnotPath(int points, int p, int q, double major, double minor) {
    std::vector<V3> path;
    for (int i = 0; i < points; ++i) {
        const double t = 2 * pi * i / points;
        const double r = major + minor * std::cos(q * t);
        path.push_back({r * std::cos(p * t), r * std::sin(p * t), -minor * std::sin(q * t)});
    }
    return path;
}

Mesh tube(const std::vector<V3>& path, const TubeStyle& style) {
    const int n = static_cast<int>(path.size());
    // The frames are sized by the path and the caller states its length separately in the style,
    // so a mismatch is refused before anything is built.
    if (n != style.segments) throw std::invalid_argument("tube: path and segments differ");
    // Frames carried along the path without turning; the turn left over where the path
    // closes is spread evenly over it, so the tube has no seam.
    std::vector<V3> tangent(n), normal(n);
    // The direction at a point is taken from its two neighbours. Adding n before subtracting 1
    // keeps the index from going negative at point 0.
    for (int i = 0; i < n; ++i) tangent[i] = normalised(path[(i + 1) % n] - path[(i + n - 1) % n]);
    // The first normal is the seed with its part along the tangent removed. A seed nearly parallel
    // to the tangent would leave almost nothing to normalise, hence the second choice.
    V3 seed = std::fabs(tangent[0].z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    normal[0] = normalised(seed - tangent[0] * dot(seed, tangent[0]));
    for (int i = 1; i < n; ++i) {
        const V3 prev = normal[i - 1];
        normal[i] = normalised(prev - tangent[i] * dot(prev, tangent[i]));
    }
    // Carries the last normal on to the start and measures its angle against the first one, in the
    // plane across the tube.
    const V3 back = normalised(normal[n - 1] - tangent[0] * dot(normal[n - 1], tangent[0]));
    const V3 side0 = cross(tangent[0], normal[0]);
    const double leftover = std::atan2(dot(back, side0), dot(back, normal[0]));

    Mesh m;
    for (int i = 0; i < n; ++i) {
        const V3 b = cross(tangent[i], normal[i]);
        // The correction grows evenly along the path: with a leftover of 0.6 and 100 segments,
        // ring 50 is turned by -0.3, and ring 100 would be turned by -0.6 and so coincide with
        // ring 0. Whole numbers of twist keep that match, since corner j of the last ring is
        // joined to corner j of the first.
        const double turn = -leftover * i / n + 2 * pi * style.twist * i / n;
        for (int j = 0; j < style.sides; ++j) {
            const double local = 2 * pi * j / style.sides;
            const double a = local + turn;
            // The lobes use the angle before the turn, so corner j has the same radius in every
            // ring and the ridges wind along with the twist.
            const double r = style.radius * (1 + style.lobeDepth * std::cos(style.lobes * local));
            const V3 offset = (normal[i] * std::cos(a) + b * std::sin(a)) * r;
            addVertex(&m, path[i] + offset);
        }
    }
    auto index = [&](int i, int j) { return (i % n) * style.sides + (j % style.sides); };
    for (int i = 0; i < n; ++i) {
        const double u0 = 256.0 * style.repeatsU * i / n, u1 = 256.0 * style.repeatsU * (i + 1) / n;
        // Both ends are measured from the start of the repeat in which the segment begins, to fit
        // a byte. With 4 repeats over 100 segments, segment 30 runs from 307.2 to 317.44, less
        // 256, giving texels 51 to 61. Segment 24 ends exactly at 256 and gets 255. Repeats that
        // divide the segment count evenly keep segments from straddling two repeats.
        const double uBase = std::floor(u0 / 256) * 256;
        for (int j = 0; j < style.sides; ++j) {
            const double v0 = 256.0 * style.repeatsV * j / style.sides,
                         v1 = 256.0 * style.repeatsV * (j + 1) / style.sides;
            const double vBase = std::floor(v0 / 256) * 256;
            const std::uint8_t ua = texel(u0 - uBase), ub = texel(u1 - uBase);
            const std::uint8_t va = texel(v0 - vBase), vb = texel(v1 - vBase);
            const int p00 = index(i, j), p10 = index(i + 1, j), p01 = index(i, j + 1), p11 = index(i + 1, j + 1);
            const V3 out0 = centroid(m, p00, p10, p11) - path[i];
            addFaceFacing(&m, p00, p10, p11, out0, {ua, va, ub, va, ub, vb});
            const V3 out1 = centroid(m, p00, p11, p01) - path[i];
            addFaceFacing(&m, p00, p11, p01, out1, {ua, va, ub, vb, ua, vb});
        }
    }
    smoothNormals(&m);
    return m;
}

// Turns the profile about the y axis, x being the radius. Nothing caps the ends, so a profile that
// should look closed has to start and finish at or near the axis.
Mesh lathe(const std::vector<Point2>& profile, int sides, int repeatsU) {
    Mesh m;
    const int rows = static_cast<int>(profile.size());
    for (const Point2& p : profile)
        for (int j = 0; j < sides; ++j) {
            const double a = 2 * pi * j / sides;
            addVertex(&m, {p.x * std::cos(a), p.y, p.x * std::sin(a)});
        }
    for (int r = 0; r + 1 < rows; ++r) {
        // The texture's height is spread over the rows by number, not by distance: six profile
        // points get 0, 51, 102, 153, 204 and 255. A single point makes no rows, so the division
        // by zero is never reached.
        const std::uint8_t v0 = texel(255.0 * r / (rows - 1)), v1 = texel(255.0 * (r + 1) / (rows - 1));
        for (int j = 0; j < sides; ++j) {
            const double ua = 256.0 * repeatsU * j / sides, ub = 256.0 * repeatsU * (j + 1) / sides;
            const double base = std::floor(ua / 256) * 256;
            const std::uint8_t u0 = texel(ua - base), u1 = texel(ub - base);
            const int a = r * sides + j, b = r * sides + (j + 1) % sides, c = a + sides, d = b + sides;
            const double midY = (profile[r].y + profile[r + 1].y) / 2;
            // Outward is measured from the axis at the row's middle height.
            const V3 out = centroid(m, a, b, d) - V3{0, midY, 0};
            addFaceFacing(&m, a, b, d, out, {u0, v0, u1, v0, u1, v1});
            addFaceFacing(&m, a, d, c, out, {u0, v0, u1, v1, u0, v1});
        }
    }
    smoothNormals(&m);
    return m;
}

// Even rim points lie at the outer radius and odd ones at the inner, the first straight up because
// y grows downwards. Joining each rim edge to a front and a back point gives 4 * points facets,
// thickest in the middle and sharp along the rim.
Mesh starBlade(int points, double outer, double inner, double height) {
    Mesh m;
    std::vector<V3> rim;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = pi * k / points - pi / 2;
        const double r = k % 2 == 0 ? outer : inner;
        rim.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    const V3 front{0, 0, -height}, back{0, 0, height};
    for (int k = 0; k < 2 * points; ++k) {
        const V3 a = rim[k], b = rim[(k + 1) % rim.size()];
        addFacet(&m, front, a, b, (a + b) * 0.5 + V3{0, 0, -height});
        addFacet(&m, back, b, a, (a + b) * 0.5 + V3{0, 0, height});
    }
    return m;
}

// A cut gem with its flat table towards -z: 6 triangles for the table, 24 down to the girdle and
// 16 from there to the culet, 46 in all.
Mesh brilliant() {
    Mesh m;
    std::vector<V3> table, girdle;
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * pi * i / 8;
        table.push_back({0.56 * std::cos(a), 0.56 * std::sin(a), -0.38});
    }
    for (int i = 0; i < 16; ++i) {
        const double a = 2 * pi * i / 16;
        girdle.push_back({std::cos(a), std::sin(a), -0.04});
    }
    const V3 culet{0, 0, 0.86};
    const V3 centre{0, 0, 0.1};   // inside the stone: every facet faces away from it
    for (int i = 1; i < 7; ++i) addFacet(&m, table[0], table[i], table[i + 1], V3{0, 0, -1});
    for (int i = 0; i < 8; ++i) {
        const V3 t0 = table[i], t1 = table[(i + 1) % 8];
        // The girdle has twice as many points as the table, so table corner i sits at the same
        // angle as girdle point 2 * i. Each table edge therefore spans two girdle edges and needs
        // three triangles; for i = 7 the last index, 16, wraps to 0.
        const V3 g0 = girdle[2 * i], g1 = girdle[2 * i + 1], g2 = girdle[(2 * i + 2) % 16];
        addFacet(&m, t0, t1, g1, (t0 + t1 + g1) * (1.0 / 3) - centre);
        addFacet(&m, t0, g1, g0, (t0 + g1 + g0) * (1.0 / 3) - centre);
        addFacet(&m, t1, g2, g1, (t1 + g2 + g1) * (1.0 / 3) - centre);
    }
    for (int i = 0; i < 16; ++i) {
        const V3 g0 = girdle[i], g1 = girdle[(i + 1) % 16];
        addFacet(&m, g0, g1, culet, (g0 + g1 + culet) * (1.0 / 3) - centre);
    }
    return m;
}

Mesh twistedBand(int segments, double radius, double width, int halfTwists) {
    Mesh m;
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * pi * i / segments;
        const V3 radial{std::cos(t), std::sin(t), 0};
        const V3 centre = radial * radius + V3{0, 0, 0.3 * radius * std::sin(3 * t)};
        // The width turns half as fast as t for each half twist: with halfTwists 2 it stands along
        // z a quarter of the way round, and with 0 the band's width stays radial throughout.
        const double a = halfTwists * t / 2;
        const V3 across = radial * std::cos(a) + V3{0, 0, 1} * std::sin(a);
        for (int k = -1; k <= 1; ++k) addVertex(&m, centre + across * (width / 2 * k));
    }
    for (int i = 0; i < segments; ++i) {
        const int a = i * 3, b = ((i + 1) % segments) * 3;
        for (int k = 0; k < 2; ++k) {
            // A twisted band has no outside to hand to addFaceFacing, so the winding follows the
            // order of the rows.
            addFace(&m, a + k, b + k, b + k + 1);
            addFace(&m, a + k, b + k + 1, a + k + 1);
        }
    }
    smoothNormals(&m);
    return m;
}

// Each pole is a single vertex, with rings - 1 rows of points between them. At least 2 rings are
// needed, for the pole triangles use the rows next to the poles.
Mesh ellipsoid(double a, double b, double c, int around, int rings) {
    Mesh m;
    // The normal of the point (x, y, z) is along (x / a^2, y / b^2, z / c^2).
    auto place = [&](double polar, double turn) {
        const V3 p{a * std::sin(polar) * std::cos(turn), -b * std::cos(polar), c * std::sin(polar) * std::sin(turn)};
        return addVertex(&m, p, normalised(V3{p.x / (a * a), p.y / (b * b), p.z / (c * c)}));
    };
    const int top = place(0, 0);
    for (int r = 1; r < rings; ++r)
        for (int j = 0; j < around; ++j) place(pi * r / rings, 2 * pi * j / around);
    const int bottom = place(pi, 0);
    // Relies on the order of the place calls above: the top is vertex 0, then the rows follow.
    // With around 8, row 2 and j 3 give 1 + 8 + 3 = 12, and j = around wraps to the row's first
    // point.
    auto at = [&](int r, int j) { return 1 + (r - 1) * around + (j % around); };
    for (int j = 0; j < around; ++j) {
        addFaceFacing(&m, top, at(1, j), at(1, j + 1), m.positions[at(1, j)]);
        addFaceFacing(&m, bottom, at(rings - 1, j), at(rings - 1, j + 1), m.positions[at(rings - 1, j)]);
        for (int r = 1; r + 1 < rings; ++r) {
            const V3 out = m.positions[at(r, j)] + m.positions[at(r + 1, j + 1)];
            addFaceFacing(&m, at(r, j), at(r + 1, j), at(r + 1, j + 1), out);
            addFaceFacing(&m, at(r, j), at(r + 1, j + 1), at(r, j + 1), out);
        }
    }
    return m;
}

namespace {

// Whether segments ab and cd cross at a point inside both.
bool segmentsCross(Point2 a, Point2 b, Point2 c, Point2 d) {
    auto side = [](Point2 p, Point2 q, Point2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    // The products are negative only if each segment has its ends strictly on both sides of the
    // other's line. Segments that merely touch give 0 and do not count as crossing.
    return d1 * d2 < 0 && d3 * d4 < 0;
}

}  // namespace

// Cuts off one corner at a time until a triangle remains, giving n - 2 triangles of indices into
// the outline, wound as the outline is. The square (0,0), (1,0), (1,1), (0,1) first loses corner 0
// as {3, 0, 1}, which leaves {1, 2, 3}.
std::vector<std::array<int, 3>> triangulate(const std::vector<Point2>& outline) {
    const int n = static_cast<int>(outline.size());
    if (n < 3) throw std::runtime_error("triangulate: fewer than three corners");
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;   // neighbours through the closing edge
            if (segmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                throw std::runtime_error("triangulate: the outline crosses itself");
        }
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Point2 a = outline[i], b = outline[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the signed area. Its sign tells which way round the outline runs, and
    // multiplying by it lets the tests below serve both directions.
    const double sense = area > 0 ? 1.0 : -1.0;
    std::vector<int> left(n);
    for (int i = 0; i < n; ++i) left[i] = i;
    auto crossAt = [&](Point2 a, Point2 b, Point2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    std::vector<std::array<int, 3>> triangles;
    while (left.size() > 3) {
        bool clipped = false;
        const int m = static_cast<int>(left.size());
        for (int i = 0; i < m && !clipped; ++i) {
            const int ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
            const Point2 a = outline[ia], b = outline[ib], c = outline[ic];
            if (crossAt(a, b, c) * sense <= 0) continue;   // a reflex corner
            bool empty = true;
            for (int k : left) {
                if (k == ia || k == ib || k == ic) continue;
                const Point2 p = outline[k];
                // A remaining corner inside the triangle, or on its border, blocks the cut,
                // because the new edge could then leave the outline.
                if (crossAt(a, b, p) * sense >= 0 && crossAt(b, c, p) * sense >= 0 && crossAt(c, a, p) * sense >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            triangles.push_back({ia, ib, ic});
            left.erase(left.begin() + i);
            clipped = true;
        }
        // Without a cut the list would stay the same length and the loop would never end.
        if (!clipped) throw std::runtime_error("triangulate: no corner can be cut off");
    }
    triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

Mesh flatOutline(const std::vector<Point2>& outline) {
    Mesh m;
    // The vertices go into an empty mesh in outline order, so the indices from triangulate serve
    // directly as vertex indices.
    for (const Point2& p : outline) addVertex(&m, {p.x, p.y, 0}, {0, 0, -1});
    for (const auto& t : triangulate(outline)) addFaceFacing(&m, t[0], t[1], t[2], {0, 0, -1});
    return m;
}

void addBox(Mesh* mesh, V3 low, V3 high) {
    // y grows downwards: high.y is the ground, low.y the top.
    const V3 c[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {high.x, low.y, high.z},
                     {low.x, low.y, high.z}, {low.x, high.y, low.z},  {high.x, high.y, low.z},
                     {high.x, high.y, high.z}, {low.x, high.y, high.z}};
    const V3 middle = (low + high) * 0.5;
    // The mesh may already hold other shapes, so corner numbers are counted from the box's first
    // vertex. The eight corners are shared by the faces, with normals pointing away from the box's
    // middle.
    int first = -1;
    for (const V3& p : c) {
        const int i = addVertex(mesh, p, normalised(p - middle));
        if (first < 0) first = i;
    }
    // The corners must be given in order round the face: a and cc are opposite, which makes their
    // midpoint the face's centre, and the texture's corners are laid on in the same order.
    auto quad = [&](int a, int b, int cc, int d) {
        const V3 centre = (mesh->positions[first + a] + mesh->positions[first + cc]) * 0.5;
        const V3 out = centre - middle;
        addFaceFacing(mesh, first + a, first + b, first + cc, out, {0, 0, 255, 0, 255, 255});
        addFaceFacing(mesh, first + a, first + cc, first + d, out, {0, 0, 255, 255, 0, 255});
    };
    // Only five sides are made; the one at high.y, on the ground, stays open.
    quad(0, 1, 2, 3);   // top
    quad(0, 1, 5, 4);   // the four sides, the texture's top row at the top
    quad(1, 2, 6, 5);
    quad(2, 3, 7, 6);
    quad(3, 0, 4, 7);
}

}  // namespace databuild
