// The meshes made in code: sizes as documented, every face turned outward, sane normals and
// texture coordinates, and coarse shadow stand-ins that keep the outline.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Primitives.h"

using platform::MeshData;
using platform::Primitives;

namespace {

// Builds each primitive by name and holds its triangles, bounds and vertices against a table of
// expected extents. The size test walks the table and passes each mesh on to one shared check of
// index layout, winding, normals and texture coordinates, and the coarse shadow meshes go through
// that same check. The remaining tests cover what the shared check leaves out: which way curved
// sides lean, and which names are refused. The only state they share is constant.
struct Shape {
    const char* name;
    glm::vec3 boundsMin;
    glm::vec3 boundsMax;
};

const Shape kShapes[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"plane", {-5, 0, -5}, {5, 0, 5}},
    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
};

// A failed ASSERT returns from this helper alone, so the calling loop still goes on to its next
// shape.
void expectWellFormed(const MeshData& m, const std::string& name) {
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    ASSERT_EQ(m.parts.size(), 1u) << name;
    EXPECT_EQ(m.parts[0].indexCount, m.indices.size()) << name;
    const glm::vec3 centre = m.boundsCenter();
    int outward = 0, inward = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size()) << name;
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        // The cross product's direction follows the winding and its length is twice the area.
        // Corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0), a face turned up.
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(face) < 1e-7f) {
            continue;  // pole triangles of round shapes cover no area
        }
        // Every shape is convex (the plane is flat and faces up), so out means away from the
        // centre.
        glm::vec3 away = (a.position + b.position + c.position) / 3.0f - centre;
        // On a flat mesh the line from the centre to a triangle lies in the plane, so its dot
        // product with the face would be 0 and count as inward.
        if (name == "plane") {
            away = glm::vec3(0, 1, 0);
        }
        (glm::dot(face, away) > 0 ? outward : inward)++;
    }
    // Without this, a mesh whose triangles were all skipped as empty would pass the inward check.
    EXPECT_GT(outward, 0) << name;
    EXPECT_EQ(inward, 0) << name << ": triangles facing inward";
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
        EXPECT_GE(v.uv.x, -1e-5f) << name;
        EXPECT_LE(v.uv.x, 1 + 1e-5f) << name;
        EXPECT_GE(v.uv.y, -1e-5f) << name;
        EXPECT_LE(v.uv.y, 1 + 1e-5f) << name;
    }
}

}  // namespace

TEST(Primitives, EachShapeHasItsSizeAndFacesOutward) {
    for (const Shape& s : kShapes) {
        std::optional<MeshData> m = Primitives::byName(s.name);
        // Has to be an ASSERT, because the optional is dereferenced below.
        ASSERT_TRUE(m.has_value()) << s.name;
        EXPECT_TRUE(Primitives::isPrimitive(s.name));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m->boundsMin[k], s.boundsMin[k], 1e-4f) << s.name << " axis " << k;
            EXPECT_NEAR(m->boundsMax[k], s.boundsMax[k], 1e-4f) << s.name << " axis " << k;
        }
        expectWellFormed(*m, s.name);
    }
}

TEST(Primitives, NormalsOfRoundShapesPointAwayFromTheAxis) {
    for (const char* name : {"sphere", "cylinder", "capsule"}) {
        MeshData m = *Primitives::byName(name);
        for (const auto& v : m.vertices) {
            // Cap and pole normals are vertical; the others lean out from the Y axis.
            glm::vec2 radial(v.position.x, v.position.z);
            glm::vec2 normal(v.normal.x, v.normal.z);
            // Vertices on the axis and vertical normals give a dot product of about 0, which the
            // strict comparison would fail.
            if (glm::length(radial) > 1e-3f && glm::length(normal) > 1e-3f) {
                EXPECT_GT(glm::dot(radial, normal), 0) << name;
            }
        }
    }
}

TEST(Primitives, ShadowStandInsAreCoarserAndKeepTheOutline) {
    for (const char* name : {"sphere", "cylinder", "capsule"}) {
        std::optional<MeshData> proxy = Primitives::shadowProxy(name);
        ASSERT_TRUE(proxy.has_value()) << name;
        MeshData full = *Primitives::byName(name);
        EXPECT_LT(proxy->indices.size(), full.indices.size()) << name;
        // Measures the gap between the two upper corners: 0.03 short on both x and z gives about
        // 0.042 and passes, 0.04 on both gives about 0.057 and fails.
        EXPECT_NEAR(glm::length(proxy->boundsMax - full.boundsMax), 0, 0.05f) << name;
        expectWellFormed(*proxy, name);
    }
    EXPECT_FALSE(Primitives::shadowProxy("box").has_value());
}

TEST(Primitives, UnknownNamesMakeNothing) {
    // Names match exactly: another case, a trailing space or a model file's name is no primitive.
    for (const char* name : {"", "Box", "cube", "model:car.glb", "sphere "}) {
        EXPECT_FALSE(Primitives::byName(name).has_value()) << name;
        EXPECT_FALSE(Primitives::isPrimitive(name)) << name;
    }
}
