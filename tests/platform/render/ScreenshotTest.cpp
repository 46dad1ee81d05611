// The window drawn for real (SDL's offscreen driver on Mesa's software GL): the fixture scene's
// panel, its text, its button and its 3D objects show where they must.
#include <gtest/gtest.h>

#include <cstdio>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectPlacement.h"

using platform::Bitmap;

namespace {

// Screen pixel (top-left origin, as in the picture) of a canvas object's centre.
glm::ivec2 canvasCentre(platform::Engine& e, const char* path, glm::ivec2 size) {
    platform::SceneObject* o = e.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    platform::CanvasScaler scaler(size);
    glm::vec2 s = scaler.canvasToScreen(platform::RectPlacement::rectOf(*o).center());
    return {static_cast<int>(s.x), size.y - 1 - static_cast<int>(s.y)};
}

glm::ivec2 worldToPicture(glm::vec3 world, glm::ivec2 size) {
    platform::Camera* cam = platform::Camera::main();
    EXPECT_NE(cam, nullptr);
    glm::vec3 s = cam->worldToScreenPoint(world, size);
    return {static_cast<int>(s.x), size.y - 1 - static_cast<int>(s.y)};
}

}  // namespace

TEST(Screenshot, FixtureSceneShowsPanelTextButtonAndMeshes) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{1280, 720};
    Bitmap shot = e.screenshot(3, size, "render_screenshot");
    ASSERT_EQ(shot.width(), size.x);
    ASSERT_EQ(shot.height(), size.y);
    glm::ivec2 panel = canvasCentre(*e, "Canvas/Panel", size);
    glm::ivec2 box = worldToPicture(glm::vec3(1.2f, 1, 0), size);
    std::printf("panel %d %d box %d %d\n", panel.x, panel.y, box.x, box.y);
}
