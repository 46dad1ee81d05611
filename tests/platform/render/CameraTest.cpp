// Camera maths as game code uses it: looking along the node's +Z with +X to the right and +Y up,
// world points to screen pixels (origin bottom left) and screen pixels back to rays.
#include <gtest/gtest.h>

#include "helpers/TestEngine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

using platform::Camera;

namespace {

// Puts a camera on a node in a test engine and checks its projection in both directions, its pixel
// rectangle, the lookup of the main camera and the matrix made from unusable settings. A Rig owns
// the engine, and its camera pointer refers to a component in that engine's world, so the pointer
// is good only while the Rig lives. Position and Euler angles, in degrees, are applied to the
// node, from which the camera takes its view.
struct Rig {
    test::TestEngine e;
    Camera* camera = nullptr;
    explicit Rig(glm::vec3 position = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
        platform::registerRenderTypes();
        platform::SceneObject& o = e->world().createObject("Eye");
        o.node().setPosition(position);
        o.node().setEulerAngles(euler);
        camera = &o.addComponent<Camera>();
    }
};

const glm::ivec2 kScreen{1280, 720};

}  // namespace

TEST(Camera, LooksAlongForwardWithRightAndUpOnScreen) {
    Rig rig;
    // A point on the axis lands in the middle of the screen, 1280 / 2 and 720 / 2. The z returned
    // is the distance ahead in world units, not a depth between 0 and 1.
    glm::vec3 ahead = rig.camera->worldToScreenPoint({0, 0, 10}, kScreen);
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.y, 360, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    glm::vec3 right = rig.camera->worldToScreenPoint({2, 0, 10}, kScreen);
    glm::vec3 up = rig.camera->worldToScreenPoint({0, 2, 10}, kScreen);
    EXPECT_GT(right.x, 640);
    EXPECT_NEAR(right.y, 360, 1e-3f);
    EXPECT_GT(up.y, 360);
    // The sign of z is what tells a point behind the camera from one in front, so callers have to
    // look at it before using x and y.
    EXPECT_LT(rig.camera->worldToScreenPoint({0, 0, -5}, kScreen).z, 0) << "behind the camera";
    // 60 degrees of vertical view: a point tan(30 deg) * d above the axis lies on the top edge.
    glm::vec3 top =
        rig.camera->worldToScreenPoint({0, std::tan(glm::radians(30.0f)) * 10, 10}, kScreen);
    EXPECT_NEAR(top.y, 720, 0.05f);
}

TEST(Camera, ScreenRaysPassThroughWhatTheyPointAt) {
    struct Case {
        glm::vec3 position;
        glm::vec3 euler;
        bool orthographic;
        glm::vec4 viewport;
        glm::vec3 target;
    };
    // The rows cover a plain view, a moved and tilted one, an orthographic view straight down from
    // height 50, and a rolled camera drawing into a corner of the screen.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, {0, 0, 1, 1}, {3, -1, 12}},
        {{5, 8, -20}, {25, -40, 0}, false, {0, 0, 1, 1}, {-6, 0, 3}},
        {{0, 50, 0}, {90, 0, 0}, true, {0, 0, 1, 1}, {4, 0, -7}},
        {{1, 2, 3}, {10, 170, 5}, false, {0.75f, 0, 0.25f, 0.25f}, {0, 0, -4}},
    };
    for (const Case& c : cases) {
        Rig rig(c.position, c.euler);
        rig.camera->orthographic = c.orthographic;
        rig.camera->orthographicSize = 20;
        rig.camera->viewportRect = c.viewport;
        glm::vec3 s = rig.camera->worldToScreenPoint(c.target, kScreen);
        ASSERT_GT(s.z, 0);
        platform::CameraRay ray = rig.camera->screenPointToRay(glm::vec2(s), kScreen);
        EXPECT_NEAR(glm::length(ray.direction), 1, 1e-4f);
        // Taking away the part of toTarget that lies along the unit direction leaves the
        // perpendicular offset from the ray. This works wherever the ray starts, so it suits the
        // orthographic row too.
        glm::vec3 toTarget = c.target - ray.origin;
        float along = glm::dot(toTarget, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_LT(glm::length(toTarget - ray.direction * along), 1e-2f)
            << "ray misses the point it was cast through";
        // Screen points count from the screen's corner, not the viewport's: in the last row x must
        // lie between 960 and 1280.
        glm::ivec4 r = rig.camera->pixelRect(kScreen);
        EXPECT_GE(s.x, r.x);
        EXPECT_LE(s.x, r.x + r.z);
    }
}

TEST(Camera, PixelRectFollowsTheViewportOrTheTarget) {
    Rig rig;
    rig.camera->viewportRect = {0.75f, 0, 0.25f, 0.25f};
    EXPECT_EQ(rig.camera->pixelRect(kScreen), glm::ivec4(960, 0, 320, 180));
    rig.camera->viewportRect = {0.5f, 0.5f, 2, 2};  // clipped to the screen
    EXPECT_EQ(rig.camera->pixelRect(kScreen), glm::ivec4(640, 360, 640, 360));
    // A target texture replaces the screen and the viewport: the rectangle is the full 256 x 128,
    // although viewportRect still starts at one half.
    rig.camera->targetTexture = "minimap";
    rig.camera->targetWidth = 256;
    rig.camera->targetHeight = 128;
    EXPECT_EQ(rig.camera->pixelRect(kScreen), glm::ivec4(0, 0, 256, 128));
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
    Rig rig;
    EXPECT_EQ(Camera::main(), nullptr);
    rig.camera->object().setTag(platform::Tag("MainCamera"));
    EXPECT_EQ(Camera::main(), rig.camera);
    // The tag stays on the object, so disabling the component is enough for main() to return null.
    rig.camera->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Camera, DegenerateSettingsStillGiveFiniteMatrices) {
    Rig rig;
    rig.camera->fieldOfView = 0;
    rig.camera->nearClip = -1;
    rig.camera->farClip = -5;
    // A perspective matrix divides by the tangent of half the field of view, which is 0 here. Only
    // finite entries are required, not particular values.
    glm::mat4 p = rig.camera->projectionMatrix(0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(std::isfinite(p[i][j]));
        }
    }
}
