// Placement of nodes under turned, scaled and plain parents: world points, back again, and the
// same placement the drawn matrix gives.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "helpers/TestEngine.h"
#include "platform/core/SceneObject.h"

using platform::SceneObject;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(Node, PointsGoThroughEveryParentAndBackAsTheWorldMatrixSays) {
    test::TestEngine e;
    SceneObject& root = e->world().createObject("Root");
    root.node().setLocalPosition({3, -2, 5});
    root.node().setLocalRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, -1))));
    root.node().setLocalScale({2, 0.5f, 1.5f});
    SceneObject& group = root.addChild(std::make_unique<SceneObject>("Group"));  // unturned
    group.node().setLocalPosition({0, 0, 0});
    SceneObject& leaf = group.addChild(std::make_unique<SceneObject>("Leaf"));
    leaf.node().setLocalPosition({1, 4, -3});
    leaf.node().setLocalRotation(glm::angleAxis(-1.2f, glm::vec3(0, 1, 0)));

    struct Case {
        const char* what;
        glm::vec3 local;
    };
    for (const Case& c : {Case{"pivot", {0, 0, 0}}, Case{"off the pivot", {0.5f, -7, 2}}}) {
        SCOPED_TRACE(c.what);
        const glm::vec3 world = leaf.node().transformPoint(c.local);
        expectNear(world, glm::vec3(leaf.node().worldMatrix() * glm::vec4(c.local, 1)), 1e-4f);
        expectNear(leaf.node().inverseTransformPoint(world), c.local, 1e-4f);
    }
    expectNear(leaf.node().position(), glm::vec3(leaf.node().worldMatrix()[3]), 1e-4f);

    // Setting a world position or rotation under those parents lands exactly there.
    leaf.node().setPosition({-4, 9, 12});
    expectNear(leaf.node().position(), {-4, 9, 12}, 1e-4f);
    const glm::quat want = glm::angleAxis(0.3f, glm::normalize(glm::vec3(0, 1, 1)));
    leaf.node().setRotation(want);
    EXPECT_GT(std::abs(glm::dot(leaf.node().rotation(), want)), 1 - 1e-5f);

    // Under parents that neither move nor turn nor scale, local is world, to the bit.
    SceneObject& plain = e->world().createObject("Plain");
    SceneObject& inner = plain.addChild(std::make_unique<SceneObject>("Inner"));
    inner.node().setLocalPosition({1.1f, -2.2f, 3.3f});
    EXPECT_EQ(inner.node().position(), glm::vec3(1.1f, -2.2f, 3.3f));
    inner.node().setPosition({7.7f, 8.8f, -9.9f});
    EXPECT_EQ(inner.node().localPosition(), glm::vec3(7.7f, 8.8f, -9.9f));
}
