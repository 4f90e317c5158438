// SPDX-License-Identifier: MIT
// Builds KOB object chunks and simple models for the engine's tests and benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/tables.h"
#include "engine3d/engine.h"

namespace kob {

struct Triangle {
    std::uint16_t a, b, c;
    tolvin::Vec3 normal;
    std::uint8_t uv[6];
};

struct Model {
    std::uint8_t sections = 0x0F;
    std::vector<tolvin::Vec3> vertices;
    std::vector<tolvin::Vec3> vertexNormals;   // one per vertex
    std::vector<Triangle> triangles;
};

inline void putU16(std::vector<std::uint8_t>* out, unsigned v) {
    out->push_back(static_cast<std::uint8_t>(v & 0xFF));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void putF32(std::vector<std::uint8_t>* out, double v) {
    const float f = static_cast<float>(v);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &f, 4);
    out->insert(out->end(), bytes, bytes + 4);
}

inline void putVec(std::vector<std::uint8_t>* out, const tolvin::Vec3& v) {
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

// The chunk exactly as the format lays it out: 8 + 24 V + 24 P bytes.
inline std::vector<std::uint8_t> chunk(const Model& model) {
    std::vector<std::uint8_t> out{'K', 'O', 'B', model.sections};
    putU16(&out, static_cast<unsigned>(model.vertices.size()));
    for (const tolvin::Vec3& v : model.vertices) putVec(&out, v);
    putU16(&out, static_cast<unsigned>(model.triangles.size()));
    for (const Triangle& t : model.triangles) {
        putU16(&out, t.a);
        putU16(&out, t.b);
        putU16(&out, t.c);
    }
    for (const Triangle& t : model.triangles) putVec(&out, t.normal);
    for (std::size_t i = 0; i < model.vertices.size(); ++i) {
        putVec(&out, i < model.vertexNormals.size() ? model.vertexNormals[i] : tolvin::Vec3{0, 0, -1});
    }
    for (const Triangle& t : model.triangles) out.insert(out.end(), t.uv, t.uv + 6);
    return out;
}

// A temporary file that holds some bytes and goes away with the test.
struct TempFile {
    std::string path;
    bool written = false;
    explicit TempFile(const std::vector<std::uint8_t>& bytes) {
        std::string name = (std::filesystem::temp_directory_path() / "tolvin-kob-XXXXXX").string();
        const int fd = mkstemp(name.data());
        path = name;
        if (fd >= 0) {
            written = bytes.empty() || write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            close(fd);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

// Regular tetrahedron with its vertices at distance 2 from the origin, outward normals.
inline Model tetrahedron() {
    const double k = 2.0 / std::sqrt(3.0);
    Model m;
    m.vertices = {{k, k, k}, {k, -k, -k}, {-k, k, -k}, {-k, -k, k}};
    for (const tolvin::Vec3& v : m.vertices) m.vertexNormals.push_back({v.x / 2, v.y / 2, v.z / 2});
    const std::uint16_t faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& f : faces) {
        tolvin::Vec3 n{0, 0, 0};
        for (int corner = 0; corner < 3; ++corner) {
            n.x += m.vertices[f[corner]].x;
            n.y += m.vertices[f[corner]].y;
            n.z += m.vertices[f[corner]].z;
        }
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        m.triangles.push_back({f[0], f[1], f[2], {n.x / len, n.y / len, n.z / len}, {0, 0, 255, 0, 0, 255}});
    }
    return m;
}

// Cube of half size s: 8 corners, 12 triangles, face normals outward, each face textured with
// the whole texture (0..255 in U and V).
inline Model cube(double s) {
    Model m;
    for (int i = 0; i < 8; ++i) {
        const tolvin::Vec3 v{i & 1 ? s : -s, i & 2 ? s : -s, i & 4 ? s : -s};
        m.vertices.push_back(v);
        const double r = std::sqrt(3.0) * s;
        m.vertexNormals.push_back({v.x / r, v.y / r, v.z / r});
    }
    struct Face {
        int corners[4];   // counter-clockwise as seen from outside, in screen terms
        tolvin::Vec3 normal;
    };
    const Face faces[6] = {
        {{0, 1, 3, 2}, {0, 0, -1}},   // front, z = -s
        {{5, 4, 6, 7}, {0, 0, 1}},    // back
        {{4, 0, 2, 6}, {-1, 0, 0}},   // left
        {{1, 5, 7, 3}, {1, 0, 0}},    // right
        {{4, 5, 1, 0}, {0, -1, 0}},   // top (y down: -s is up)
        {{2, 3, 7, 6}, {0, 1, 0}},    // bottom
    };
    for (const Face& f : faces) {
        const auto c = [&](int k) { return static_cast<std::uint16_t>(f.corners[k]); };
        m.triangles.push_back({c(0), c(1), c(2), f.normal, {0, 0, 255, 0, 255, 255}});
        m.triangles.push_back({c(0), c(2), c(3), f.normal, {0, 0, 255, 255, 0, 255}});
    }
    return m;
}

// Torus around the y axis: rings around the tube and steps around the axis, two triangles a
// quad, outward normals; texture coordinates run once around in both directions.
inline Model torus(double ringRadius, double tubeRadius, int ring, int tube) {
    Model m;
    for (int i = 0; i < ring; ++i) {
        for (int j = 0; j < tube; ++j) {
            const double a = 2 * M_PI * i / ring, b = 2 * M_PI * j / tube;
            m.vertices.push_back({(ringRadius + tubeRadius * std::cos(b)) * std::cos(a), tubeRadius * std::sin(b),
                                  (ringRadius + tubeRadius * std::cos(b)) * std::sin(a)});
            m.vertexNormals.push_back({std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)});
        }
    }
    const auto id = [&](int i, int j) { return static_cast<std::uint16_t>((i % ring) * tube + j % tube); };
    const auto uv = [](int k, int n) { return static_cast<std::uint8_t>(k * 255 / n); };
    for (int i = 0; i < ring; ++i) {
        for (int j = 0; j < tube; ++j) {
            const std::uint16_t q[4] = {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)};
            for (int t = 0; t < 2; ++t) {
                const std::uint16_t a = q[0], b = q[t + 1], c = q[t + 2];
                // The face normal: the mean of its corners' normals, made unit.
                tolvin::Vec3 n{0, 0, 0};
                for (std::uint16_t k : {a, b, c}) {
                    n.x += m.vertexNormals[k].x;
                    n.y += m.vertexNormals[k].y;
                    n.z += m.vertexNormals[k].z;
                }
                const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                Triangle tri{a, b, c, {n.x / len, n.y / len, n.z / len},
                             {uv(i, ring), uv(j, tube), uv(i + 1, ring), uv(j + t, tube), uv(i + t, ring), uv(j + 1, tube)}};
                m.triangles.push_back(tri);
            }
        }
    }
    return m;
}

// The angle tables the engine's rotations read; filled here if the engine start left them empty.
inline void ensureAngleTables() {
    if (tolvin::AngleCos[0] == 1.0) return;
    for (int i = 0; i < 256; ++i) {
        tolvin::AngleSin[i] = std::sin(M_PI * i / 128.0);
        tolvin::AngleCos[i] = std::cos(M_PI * i / 128.0);
    }
}

}  // namespace kob
