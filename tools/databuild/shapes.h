// SPDX-License-Identifier: MIT
// Mesh builders for the scene objects. Every builder models its shape as it should appear
// on screen with all angles 0, in the engine's frame (x right, y down, z away).
#pragma once

#include <vector>

#include "tools/databuild/mesh.h"

namespace databuild {

struct Point2 {
    double x, y;
};

// A sphere from a twice-split icosahedron face set: `splits` 1 gives 42 vertices and 80 faces.
Mesh icosphere(int splits);
// The same, each face its own three vertices with the face normal, for a cut-gem look.
Mesh facetedIcosphere(int splits);
// An icosahedron with a spike raised on every face, faceted.
Mesh spikyIcosahedron(double spike);
// An octahedron with a spike raised on every face, faceted.
Mesh spikyOctahedron(double spike);

// A tube around a closed path. `lobes` and `lobeDepth` shape the cross-section, `twist` turns
// it along the path (whole turns). U runs along the path `repeatsU` times, V around the tube.
struct TubeStyle {
    int segments = 32;
    int sides = 8;
    double radius = 0.3;
    int lobes = 0;
    double lobeDepth = 0;
    double twist = 0;
    int repeatsU = 1;
    int repeatsV = 1;
};
Mesh tube(const std::vector<V3>& path, const TubeStyle& style);
std::vector<V3> circlePath(int points, double radius);
std::vector<V3> torusKnotPath(int points, int p, int q, double major, double minor);

// A solid of revolution about the y axis: profile points (radius, y) from top to bottom,
// `sides` around; U runs around `repeatsU` times, V down the profile.
Mesh lathe(const std::vector<Point2>& profile, int sides, int repeatsU);

// A star of `points` tips, a low pyramid on each side, faceted.
Mesh starBlade(int points, double outer, double inner, double height);
// A brilliant cut: table, crown, girdle and pavilion.
Mesh brilliant();
// A band along a circle, turning `halfTwists` half turns (an even count keeps two sides).
Mesh twistedBand(int segments, double radius, double width, int halfTwists);
// An ellipsoid with half-axes a, b, c, in `rings` bands of `around` faces, poles on y.
Mesh ellipsoid(double a, double b, double c, int around, int rings);
// A flat outline facing the viewer, cut into triangles.
Mesh flatOutline(const std::vector<Point2>& outline);

// A triangle with its own three vertices, wound so that its normal points along `outward`.
// A mirror facet with only the face normal would reflect one texel; leaning each vertex normal
// by `lean` towards the vertex's own direction from the origin gives every facet a sweep of the
// reflection, as cut chrome shows it.
void addFacet(Mesh* mesh, V3 a, V3 b, V3 c, V3 outward, std::array<std::uint8_t, 6> uv = {}, double lean = 0.55);

// An open box standing on the ground (y = 0), no bottom; every face maps the whole texture.
void addBox(Mesh* mesh, V3 low, V3 high);

// Triangles of a simple polygon by ear clipping (counter-clockwise or clockwise); throws
// for an outline that crosses itself.
std::vector<std::array<int, 3>> triangulate(const std::vector<Point2>& outline);

}  // namespace databuild
