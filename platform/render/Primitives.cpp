#include "platform/render/Primitives.h"

#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::array<std::string_view, 5> kNames = {"box", "plane", "cylinder", "sphere",
                                                    "capsule"};

using Vertex = MeshData::Vertex;

std::uint32_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back(Vertex{p, n, uv});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Two triangles over the quad a-b-c-d (in order around its edge); orientOutward fixes the turn.
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Builders list corners in whichever turn is handy; the vertex normals say which side is out,
// so each triangle is turned to agree with them. Degenerate triangles (at the poles) stay as
// they are: they cover no pixels.
void orientOutward(MeshData& m) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) {
            std::swap(m.indices[i + 1], m.indices[i + 2]);
        }
    }
}

void finish(MeshData& m) {
    orientOutward(m);
    m.computeBounds();
    m.ensurePart();
}

// A flat face of (segments x segments) quads. `right` and `up` span it as seen from outside;
// v runs from the top edge down, as pictures do.
void addFace(MeshData& m, glm::vec3 center, glm::vec3 normal, glm::vec3 right, glm::vec3 up,
             int segments) {
    std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (int y = 0; y <= segments; ++y) {
        for (int x = 0; x <= segments; ++x) {
            float fx = static_cast<float>(x) / segments;
            float fy = static_cast<float>(y) / segments;
            glm::vec3 p = center + right * (fx - 0.5f) + up * (fy - 0.5f);
            addVertex(m, p, normal, glm::vec2(fx, 1.0f - fy));
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int y = 0; y < segments; ++y) {
        for (int x = 0; x < segments; ++x) {
            std::uint32_t i = base + static_cast<std::uint32_t>(y) * row + x;
            addQuad(m, i, i + 1, i + row + 1, i + row);
        }
    }
}

// Rings of a surface of revolution about Y: `ring(i)` gives (radius, height, normal's radial and
// vertical parts, v) for ring i of `rings + 1`.
template <class RingFn>
void addRevolution(MeshData& m, int segments, int rings, RingFn ring) {
    std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i <= rings; ++i) {
        auto [radius, height, nr, ny, v] = ring(i);
        for (int j = 0; j <= segments; ++j) {
            float u = static_cast<float>(j) / segments;
            float phi = u * 2 * kPi;
            glm::vec3 dir(std::cos(phi), 0, std::sin(phi));
            glm::vec3 p = dir * radius + glm::vec3(0, height, 0);
            glm::vec3 n = glm::normalize(dir * nr + glm::vec3(0, ny, 0));
            addVertex(m, p, n, glm::vec2(u, v));
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            std::uint32_t a = base + static_cast<std::uint32_t>(i) * row + j;
            addQuad(m, a, a + 1, a + row + 1, a + row);
        }
    }
}

void addCap(MeshData& m, float height, float radius, float ny, int segments) {
    glm::vec3 n(0, ny, 0);
    std::uint32_t center = addVertex(m, glm::vec3(0, height, 0), n, glm::vec2(0.5f));
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        float phi = static_cast<float>(j) / segments * 2 * kPi;
        float c = std::cos(phi), s = std::sin(phi);
        addVertex(m, glm::vec3(c * radius, height, s * radius), n,
                  glm::vec2(0.5f + c * 0.5f, 0.5f - s * 0.5f * ny));
    }
    for (int j = 0; j < segments; ++j) {
        m.indices.insert(m.indices.end(), {center, first + j, first + j + 1});
    }
}

}  // namespace

MeshData Primitives::box() {
    MeshData m;
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Side faces stand upright; the top's "up" is the far edge, the bottom's the near one.
    addFace(m, X * 0.5f, X, Z, Y, 1);
    addFace(m, -X * 0.5f, -X, -Z, Y, 1);
    addFace(m, Z * 0.5f, Z, -X, Y, 1);
    addFace(m, -Z * 0.5f, -Z, X, Y, 1);
    addFace(m, Y * 0.5f, Y, X, Z, 1);
    addFace(m, -Y * 0.5f, -Y, X, -Z, 1);
    finish(m);
    return m;
}

MeshData Primitives::plane() {
    MeshData m;
    addFace(m, glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(10, 0, 0), glm::vec3(0, 0, 10), 1);
    finish(m);
    return m;
}

MeshData Primitives::cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    addRevolution(m, segments, 1, [](int i) {
        float h = i == 0 ? 1.0f : -1.0f;
        return std::tuple{0.5f, h, 1.0f, 0.0f, static_cast<float>(i)};
    });
    addCap(m, 1, 0.5f, 1, segments);
    addCap(m, -1, 0.5f, -1, segments);
    finish(m);
    return m;
}

MeshData Primitives::sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    MeshData m;
    addRevolution(m, segments, rings, [rings](int i) {
        float v = static_cast<float>(i) / rings;
        float theta = v * kPi;
        float s = std::sin(theta), c = std::cos(theta);
        return std::tuple{0.5f * s, 0.5f * c, s, c, v};
    });
    finish(m);
    return m;
}

MeshData Primitives::capsule(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings / 2 * 2, 2);
    const int half = rings / 2;
    MeshData m;
    // The top hemisphere's rings, then the bottom's; the two equators make the straight part.
    addRevolution(m, segments, rings + 1, [half](int i) {
        bool top = i <= half;
        int k = top ? i : i - 1;
        float theta = static_cast<float>(k) / (2 * half) * kPi;
        float s = std::sin(theta), c = std::cos(theta);
        float y = 0.5f * c + (top ? 0.5f : -0.5f);
        return std::tuple{0.5f * s, y, s, c, (1.0f - y) * 0.5f};
    });
    finish(m);
    return m;
}

std::optional<MeshData> Primitives::byName(std::string_view name) {
    if (name == "box")
        return box();
    if (name == "plane")
        return plane();
    if (name == "cylinder")
        return cylinder();
    if (name == "sphere")
        return sphere();
    if (name == "capsule")
        return capsule();
    return std::nullopt;
}

std::optional<MeshData> Primitives::shadowProxy(std::string_view name) {
    if (name == "cylinder")
        return cylinder(12);
    if (name == "sphere")
        return sphere(12, 6);
    if (name == "capsule")
        return capsule(12, 6);
    return std::nullopt;
}

bool Primitives::isPrimitive(std::string_view name) {
    for (std::string_view n : kNames) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
