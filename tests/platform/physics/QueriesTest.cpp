// Ray and shape queries: what they see by default, the owner rule, masks, order.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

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

namespace {

// A ray and the plane it must meet: the point where it does, worked out by hand.
struct ExactRay {
    const char* what;
    glm::vec3 origin;
    glm::vec3 direction;
    glm::vec3 planePoint;
    glm::vec3 planeNormal;
    const char* object;
};

glm::vec3 meets(const ExactRay& r) {
    const glm::vec3 d = glm::normalize(r.direction);
    const float t = glm::dot(r.planePoint - r.origin, r.planeNormal) / glm::dot(d, r.planeNormal);
    return r.origin + d * t;
}

const glm::vec3 kTurnedFace =
    glm::vec3(250, 60, 300) +
    glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, -30);
const glm::vec3 kTurnedNormal =
    glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, -1);

const ExactRay kExactRays[] = {
    {"steeply onto the ground far from its centre",
     {400, 30, -350},
     {0.2f, -1, 0.1f},
     {0, 0, 0},
     {0, 1, 0},
     "Ground"},
    {"along the ground, meeting it 500 m on",
     {-500, 2, 480},
     {1, -0.004f, -1},
     {0, 0, 0},
     {0, 1, 0},
     "Ground"},
    {"level into the tower's side", {0, 100, -70}, {1, 0, 0.05f}, {130, 0, 0}, {-1, 0, 0}, "Tower"},
    {"down onto the tower's roof",
     {161, 420, -73},
     {0.01f, -1, 0},
     {0, 300, 0},
     {0, 1, 0},
     "Tower"},
    {"into the turned building's face",
     kTurnedFace + glm::vec3(-40, 10, -300),
     {0.1f, 0, 1},
     kTurnedFace,
     kTurnedNormal,
     "Turned"},
};

}  // namespace

// Bullet's usual ray test against a box stops some way short of a large one's face (11 cm on a
// 1.2 km ground); the queries meet every face within a millimetre.
TEST(Queries, RaysMeetLargeBoxesExactly) {
    PhysicsScene s("large_boxes");
    for (const ExactRay& r : kExactRays) {
        SCOPED_TRACE(r.what);
        const glm::vec3 want = meets(r);
        const float distance = glm::distance(r.origin, want);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(r.origin, r.direction, distance + 50, &hit));
        EXPECT_EQ(hit.object->name(), r.object);
        EXPECT_LT(glm::distance(hit.point, want), 1e-3f)
            << "hit (" << hit.point.x << ", " << hit.point.y << ", " << hit.point.z << ")";
        EXPECT_NEAR(hit.distance, distance, 1e-3f);
        EXPECT_GT(glm::dot(hit.normal, r.planeNormal), 0.9999f);

        const auto all = Physics::raycastAll(r.origin, r.direction, distance + 1);
        ASSERT_FALSE(all.empty());
        EXPECT_LT(glm::distance(all.front().point, want), 1e-3f);
        EXPECT_NEAR(all.front().distance, distance, 1e-3f);

        // A sphere swept along the same line meets the face where its surface touches it.
        ASSERT_TRUE(Physics::sphereCast(r.origin, 0.5f, r.direction, distance + 50, &hit));
        const glm::vec3 d = glm::normalize(r.direction);
        const float reach = 0.5f / -glm::dot(d, r.planeNormal);
        EXPECT_NEAR(hit.distance, distance - reach, 1e-3f);
        EXPECT_LT(glm::distance(hit.point, want - d * reach - r.planeNormal * 0.5f), 1e-3f);
    }
}

// Short rays straight down all over the 1.2 km ground, as wheels and feet cast them: Bullet's
// usual test misses one in twenty of these and is up to 28 cm off on the rest.
TEST(Queries, ShortRaysAllOverALargeGroundAllMeetIt) {
    PhysicsScene s("large_boxes");
    int missed = 0;
    float worst = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const glm::vec3 from(-590 + 29.5f * i + 0.37f, 0.2f + 0.18f * ((i * 7 + j * 3) % 10),
                                 -590 + 29.5f * j + 0.61f);
            RaycastHit hit;
            if (!Physics::raycast(from, {0, -1, 0}, 3, &hit) || hit.object->name() != "Ground") {
                ++missed;
                continue;
            }
            worst = std::max(worst, std::abs(hit.point.y));
        }
    }
    EXPECT_EQ(missed, 0);
    EXPECT_LT(worst, 1e-3f);
}
