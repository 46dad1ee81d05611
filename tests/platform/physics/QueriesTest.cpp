// Ray and shape queries: what they see by default, the owner rule, masks, order.
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/GltfLoader.h"

using platform::Physics;
using platform::QueryTriggers;
using platform::RaycastHit;
using test::PhysicsScene;

TEST(Queries, ARayNamesTheObjectThatOwnsTheBodyOfWhatItHit) {
    PhysicsScene s("queries");
    RaycastHit hit;
    // Along the car's side, into its door (a child collider of the kinematic car).
    ASSERT_TRUE(Physics::raycast({5, 0.75f, 10}, {-1, 0, 0}, 10, &hit));
    EXPECT_EQ(hit.object.get(), &s.find("Car"));
    EXPECT_EQ(hit.collider.get(), s.find("Car/Door").getComponent<platform::Collider>());
    EXPECT_EQ(hit.rigidbody.get(), s.find("Car").getComponent<platform::Rigidbody>());
    EXPECT_NEAR(hit.point.x, 1.2f, 1e-3f);
    EXPECT_NEAR(hit.distance, 3.8f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1, 1e-4f);
    // Static scenery is its own owner and has no body.
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.object.get(), &s.find("Ground"));
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
}

TEST(Queries, DefaultsSkipIgnoreRaycastAndTriggersAndMasksChooseLayers) {
    PhysicsScene s("queries");
    RaycastHit hit;
    // From z = 0 toward the car: through the zone (trigger) and the ghost (IgnoreRaycast).
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 20, &hit));
    EXPECT_EQ(hit.object->name(), "Car");
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 20, &hit, {}, QueryTriggers::collide));
    EXPECT_EQ(hit.object->name(), "Zone");
    ASSERT_TRUE(
        Physics::raycast({0, 1, 0}, {0, 0, 1}, 20, &hit, Physics::layerMask({"IgnoreRaycast"})));
    EXPECT_EQ(hit.object->name(), "Ghost");
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 20, &hit, Physics::layerMask({"World"})));
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, 0, 1}, 7.5f)) << "too short to reach the car";

    EXPECT_EQ(Physics::layerMask({"Nope"}), 0u);
    EXPECT_TRUE(s.e.logged("PHYSICS: unknown layer \"Nope\" in a layer mask"));
}

TEST(Queries, RaycastAllIsSortedByDistanceSphereCastAndOverlapFindWhatIsThere) {
    PhysicsScene s("queries");
    auto hits = Physics::raycastAll({-5, 1, -10}, {1, 0, 0}, 20);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) {
        names.push_back(h.object->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Post1", "Post2", "Post3"}));
    EXPECT_LT(hits[0].distance, hits[1].distance);

    RaycastHit hit;
    // A ray between two posts misses; a fat sphere swept along it does not.
    EXPECT_FALSE(Physics::raycast({4.5f, 1, -20}, {0, 0, 1}, 20));
    ASSERT_TRUE(Physics::sphereCast({4.5f, 1, -20}, 1.4f, {0, 0, 1}, 20, &hit));
    EXPECT_TRUE(hit.object->name() == "Post1" || hit.object->name() == "Post2");
    // It meets a post's edge 1.25 m to the side: sqrt(1.4² - 1.25²) short of the post's face
    // (a box's edges are rounded by Bullet's collision margin of a few centimetres).
    EXPECT_NEAR(hit.distance, 20 - 10.25f - std::sqrt(1.4f * 1.4f - 1.25f * 1.25f), 0.05f);

    auto around = Physics::overlapSphere({0, 1.2f, 10}, 1.1f);
    ASSERT_EQ(around.size(), 2u) << "the car's body and its door, in joining order";
    EXPECT_EQ(around[0]->object().name(), "Body");
    EXPECT_EQ(around[1]->object().name(), "Door");
    EXPECT_EQ(&around[1]->owner(), &s.find("Car"));
    EXPECT_TRUE(Physics::overlapSphere({0, 30, 0}, 1).empty());
}

TEST(Queries, AMeshColliderTakesItsTrianglesFromTheMeshWithoutAWindow) {
    PhysicsScene s("queries");
    RaycastHit hit;
    // The block is the box primitive scaled by 2: its faces are 1 m from its centre.
    ASSERT_TRUE(Physics::raycast({-10, 1, -5}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.object->name(), "Block");
    EXPECT_NEAR(hit.point.z, -1, 1e-3f);
}

TEST(Queries, SomethingSpawnedThisFrameIsSeenAtOnce) {
    PhysicsScene s("queries");
    platform::SceneObject& o = s->world().createObject("New");
    o.node().setPosition({0, 1, -30});
    o.addComponent<platform::BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, -35}, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.object.get(), &o);
}

TEST(Queries, AMeshColliderReadsAGltfModelHeadless) {
    // The render fixtures' content folder, with its crate model (and no layers file: one layer).
    test::TestEngine e(std::filesystem::path(MP_TEST_SCENES) / "render", true);
    platform::MeshData crate;
    std::string error;
    ASSERT_TRUE(platform::GltfLoader::load(
        std::filesystem::path(MP_TEST_SCENES) / "render/models/crate.gltf", crate, error))
        << error;
    platform::SceneObject& o = e->world().createObject("Crate");
    o.addComponent<platform::MeshCollider>().mesh = "model:crate.gltf";
    RaycastHit hit;
    const glm::vec3 c = crate.boundsCenter();
    ASSERT_TRUE(Physics::raycast({c.x, c.y, -50}, {0, 0, 1}, 100, &hit));
    EXPECT_EQ(hit.object.get(), &o);
    EXPECT_NEAR(hit.point.z, crate.boundsMin.z, 1e-3f);
}
