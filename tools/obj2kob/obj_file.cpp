// SPDX-License-Identifier: MIT
#include "tools/obj2kob/obj_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/kob_writer.h"

using namespace tolvin;

namespace obj2kob {

namespace {

// A word of the file between single quotes, for messages. Built by appending: GCC 12 warns
// (wrongly) of overlapping copies when a message begins with a literal added to a temporary.
std::string quoted(std::string_view word) {
    std::string text;
    text.reserve(word.size() + 2);
    text += '\'';
    text.append(word);
    text += '\'';
    return text;
}

// Statements that say nothing about the triangles: names, groups, smoothing, materials, and
// the lines, points and free-form geometry a KOB object has no place for.
constexpr std::string_view ignoredStatements[] = {
    "o", "g", "s", "usemtl", "mtllib", "l", "p", "vp", "mg", "lod", "usemap", "maplib", "shadow_obj", "trace_obj",
    "bevel", "c_interp", "d_interp", "cstype", "deg", "bmat", "step", "curv", "curv2", "surf", "parm", "trim",
    "hole", "scrv", "sp", "end", "con", "ctech", "stech"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of line from at on, moving at past it; empty at the line's end.
std::string_view nextWord(std::string_view line, std::size_t* at) {
    while (*at < line.size() && isSpace(line[*at])) ++*at;
    const std::size_t start = *at;
    while (*at < line.size() && !isSpace(line[*at])) ++*at;
    return line.substr(start, *at - start);
}

bool parseNumber(std::string_view word, double* value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return fault == std::errc() && end == word.data() + word.size() && std::isfinite(*value);
}

bool parseIndex(std::string_view word, long* value) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return fault == std::errc() && end == word.data() + word.size();
}

// A texture coordinate as the byte the engine takes: 0..1 across the texture, wrapping
// beyond; OBJ's v runs up the picture, the texture's rows down.
std::uint8_t textureByte(double t) {
    const double scaled = std::round(t * 255.0);
    const double wrapped = scaled - 256.0 * std::floor(scaled / 256.0);
    return static_cast<std::uint8_t>(wrapped);
}

struct TexturePoint {
    std::uint8_t u, v;
};

// One corner of a face, its indices made 0-based (vertices and texture points still to be
// checked against the whole file, as OBJ lets a face name a vertex given after it).
struct Corner {
    long vertex = 0, texture = -1;
};

class Reader {
public:
    Reader(const std::string& name, Mesh3D* mesh, std::string* error) : name_(name), mesh_(mesh), error_(error) {}

    bool line(std::string_view text, long number) {
        line_ = number;
        if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
        std::size_t at = 0;
        const std::string_view keyword = nextWord(text, &at);
        if (keyword.empty()) return true;
        if (keyword == "v") return vertex(text, at);
        if (keyword == "vt") return texturePoint(text, at);
        if (keyword == "vn") return normal(text, at);
        if (keyword == "f") return face(text, at);
        if (std::find(std::begin(ignoredStatements), std::end(ignoredStatements), keyword) !=
            std::end(ignoredStatements)) {
            return true;
        }
        return fail(std::string("unknown statement ") + quoted(keyword));
    }

    // The indices against the whole file, then the mesh's own checks.
    bool finish() {
        for (const PendingTriangle& t : pending_) {
            line_ = t.line;
            MeshTriangle triangle;
            for (int k = 0; k < 3; ++k) {
                const Corner& c = t.corner[k];
                if (c.vertex >= static_cast<long>(mesh_->vertices.size())) {
                    return fail(tooFar("vertex", c.vertex + 1, mesh_->vertices.size()));
                }
                if (c.texture >= static_cast<long>(texturePoints_.size())) {
                    return fail(tooFar("texture coordinate", c.texture + 1, texturePoints_.size()));
                }
                triangle.corner[k] = static_cast<std::int32_t>(c.vertex);
                if (c.texture >= 0) {
                    triangle.u[k] = texturePoints_[static_cast<std::size_t>(c.texture)].u;
                    triangle.v[k] = texturePoints_[static_cast<std::size_t>(c.texture)].v;
                }
            }
            mesh_->triangles.push_back(triangle);
        }
        line_ = 0;
        if (mesh_->vertices.empty()) return fail("the file has no vertices");
        if (mesh_->triangles.empty()) return fail("the file has no faces");
        if (mesh_->vertices.size() > kobMaxCount) {
            return fail(std::to_string(mesh_->vertices.size()) + " vertices, and a KOB object holds at most " +
                        std::to_string(kobMaxCount));
        }
        if (mesh_->triangles.size() > kobMaxCount) {
            return fail(std::to_string(mesh_->triangles.size()) + " triangles, and a KOB object holds at most " +
                        std::to_string(kobMaxCount));
        }
        return true;
    }

private:
    struct PendingTriangle {
        Corner corner[3];
        long line;
    };

    bool fail(const std::string& what) {
        *error_ = line_ > 0 ? name_ + ":" + std::to_string(line_) + ": " + what : name_ + ": " + what;
        return false;
    }

    static std::string tooFar(const char* what, long index, std::size_t count) {
        return std::string("face refers to ") + what + " " + std::to_string(index) + ", the file has " +
               std::to_string(count);
    }

    // At least `least` and at most `most` numbers after the keyword, into values.
    bool numbers(std::string_view text, std::size_t at, int least, int most, const char* what, double* values) {
        int count = 0;
        for (std::string_view word = nextWord(text, &at); !word.empty(); word = nextWord(text, &at)) {
            if (count == most) return fail(std::string("more than ") + std::to_string(most) + " numbers for " + what);
            if (!parseNumber(word, &values[count])) {
                return fail(quoted(word) + " is not a number (" + what + ")");
            }
            ++count;
        }
        if (count < least) return fail(std::string(what) + " needs " + std::to_string(least) + " numbers");
        return true;
    }

    bool vertex(std::string_view text, std::size_t at) {
        // x y z, then an optional weight or, as some programs write, a colour: neither is kept.
        double values[7] = {};
        if (!numbers(text, at, 3, 7, "a vertex", values)) return false;
        mesh_->vertices.push_back({values[0], -values[1], -values[2]});
        return true;
    }

    bool texturePoint(std::string_view text, std::size_t at) {
        double values[3] = {};
        if (!numbers(text, at, 1, 3, "a texture coordinate", values)) return false;
        texturePoints_.push_back({textureByte(values[0]), textureByte(1.0 - values[1])});
        return true;
    }

    // Normals are counted so that faces can be checked against them; the engine's own are
    // worked out from the faces.
    bool normal(std::string_view text, std::size_t at) {
        double values[3] = {};
        if (!numbers(text, at, 3, 3, "a normal", values)) return false;
        ++normalCount_;
        return true;
    }

    // An index as written: 1 the first, -1 the last given so far; 0-based here. Positive ones
    // are checked when the whole file is read.
    bool resolve(std::string_view word, const char* what, long sofar, long* index) {
        long written = 0;
        if (!parseIndex(word, &written) || written == 0) {
            return fail(quoted(word) + " is not a " + what + " number");
        }
        if (written < 0) {
            if (-written > sofar) {
                return fail(std::string("face refers to ") + what + " " + std::to_string(written) + ", the file has " +
                            std::to_string(sofar) + " before it");
            }
            *index = sofar + written;
        } else {
            *index = written - 1;
        }
        return true;
    }

    // v, v/vt, v//vn or v/vt/vn.
    bool corner(std::string_view word, Corner* c) {
        std::string_view part[3];
        int parts = 0;
        for (std::size_t start = 0;;) {
            const std::size_t slash = word.find('/', start);
            if (parts == 3) return fail(quoted(word) + " is not a corner (v, v/vt, v//vn or v/vt/vn)");
            part[parts++] = word.substr(start, slash == std::string_view::npos ? slash : slash - start);
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        if (part[0].empty() || (parts == 2 && part[1].empty()) || (parts == 3 && part[2].empty())) {
            return fail(quoted(word) + " is not a corner (v, v/vt, v//vn or v/vt/vn)");
        }
        if (!resolve(part[0], "vertex", static_cast<long>(mesh_->vertices.size()), &c->vertex)) return false;
        if (parts >= 2 && !part[1].empty() &&
            !resolve(part[1], "texture coordinate", static_cast<long>(texturePoints_.size()), &c->texture)) {
            return false;
        }
        if (parts == 3) {
            long n = 0;
            if (!resolve(part[2], "normal", normalCount_, &n)) return false;
            if (n >= normalCount_) return fail(tooFar("normal", n + 1, static_cast<std::size_t>(normalCount_)));
        }
        return true;
    }

    // A polygon of n corners as the fan of n - 2 triangles around its first corner.
    bool face(std::string_view text, std::size_t at) {
        std::vector<Corner>& corners = corners_;
        corners.clear();
        for (std::string_view word = nextWord(text, &at); !word.empty(); word = nextWord(text, &at)) {
            Corner c;
            if (!corner(word, &c)) return false;
            corners.push_back(c);
        }
        if (corners.size() < 3) return fail("a face needs at least 3 corners, this one has " + std::to_string(corners.size()));
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            pending_.push_back({{corners[0], corners[k], corners[k + 1]}, line_});
        }
        return true;
    }

    const std::string& name_;
    Mesh3D* mesh_;
    std::string* error_;
    long line_ = 0;
    std::vector<TexturePoint> texturePoints_;
    long normalCount_ = 0;
    std::vector<Corner> corners_;
    std::vector<PendingTriangle> pending_;
};

}  // namespace

bool parseObj(std::string_view text, const std::string& name, Mesh3D* mesh, std::string* error) {
    *mesh = {};
    // A byte-order mark, as some editors on Windows begin a text file with, is not a statement.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Reader reader(name, mesh, error);
    long number = 1;
    for (std::size_t start = 0; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!reader.line(text.substr(start, end - start), number)) return false;
        start = end + 1;
    }
    return reader.finish();
}

bool placeMesh(Mesh3D* mesh, const Placement& placement, std::string* error) {
    if (placement.centre && !mesh->vertices.empty()) {
        Vec3 low = mesh->vertices.front(), high = low;
        for (const Vec3& p : mesh->vertices) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        const Vec3 middle{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
        for (Vec3& p : mesh->vertices) p = {p.x - middle.x, p.y - middle.y, p.z - middle.z};
    }
    double factor = placement.scale;
    if (placement.radius > 0) {
        double farthest = 0;
        for (const Vec3& p : mesh->vertices) farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        if (!(farthest > 0)) {
            *error = "every vertex lies at the origin: no scale brings the farthest to the radius asked";
            return false;
        }
        factor = placement.radius / farthest;
    }
    if (factor != 1.0) {
        for (Vec3& p : mesh->vertices) p = {p.x * factor, p.y * factor, p.z * factor};
    }
    return true;
}

}  // namespace obj2kob
