// What the renderer draws beyond the basics: cameras into textures shown by interface images,
// cameras in part of the window in depth order, textures from files, glTF models with their own
// pictures, shared materials the game swaps, image fills, and the same shaders on GL ES.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectPlacement.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRunner.h"

#include <SDL.h>

using platform::Bitmap;

namespace {

const std::filesystem::path kContent = std::filesystem::path(MP_TEST_SCENES) / "render";
const glm::ivec2 kSize{1280, 720};

struct Box {
    glm::ivec2 min, max;
    glm::ivec2 at(float fx, float fy) const {
        return {static_cast<int>(min.x + (max.x - min.x) * fx),
                static_cast<int>(min.y + (max.y - min.y) * fy)};
    }
};

Box canvasBox(platform::Engine& e, const char* path, glm::ivec2 size = kSize) {
    platform::SceneObject* o = e.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    platform::GuiRect r =
        platform::CanvasScaler(size).canvasToGui(platform::RectPlacement::rectOf(*o));
    return {{static_cast<int>(r.x), static_cast<int>(r.y)},
            {static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)}};
}

glm::ivec2 project(glm::vec3 world, glm::ivec2 size = kSize) {
    glm::vec3 s = platform::Camera::main()->worldToScreenPoint(world, size);
    return {static_cast<int>(s.x), size.y - 1 - static_cast<int>(s.y)};
}

bool purplish(glm::ivec4 c) {
    return c.x > c.y + 40 && c.z > c.y + 40;
}
bool greenish(glm::ivec4 c) {
    return c.y > c.x + 40 && c.y > c.z + 40;
}
bool yellowish(glm::ivec4 c) {
    return c.x > 150 && c.y > 130 && c.z < 60;
}
bool magenta(glm::ivec4 c) {
    return c.x > 240 && c.y < 15 && c.z > 240;
}

// An immediate-mode pass with a box, a label and a button, counting the button's clicks.
class GuiProbe : public platform::Component {
public:
    int clicks = 0;
    void onGui(platform::Gui& gui) override {
        gui.box({600, 300, 300, 200}, glm::vec4(0, 0, 1, 1));
        gui.label({600, 260, 300, 30}, "Debug");
        if (gui.button({640, 340, 220, 90}, "Go")) {
            ++clicks;
        }
    }
};

void pushButton(bool down, glm::ivec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = at.x;
    e.button.y = at.y;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(RenderModule, CameraTextureShowsInAnInterfaceImageTheRightWayUp) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    Bitmap shot = e.screenshot(2, kSize, "render_views");
    ASSERT_FALSE(shot.empty());
    Box map = canvasBox(*e, "Canvas/Map");
    // The map camera looks straight down at the purple box, with north (+Z) at the top.
    EXPECT_TRUE(purplish(test::pixel(shot, map.at(0.5f, 0.5f).x, map.at(0.5f, 0.5f).y)));
    EXPECT_GT(test::countPixels(shot, map.min, map.at(1, 0.3f), yellowish), 100)
        << "north is drawn at the top of the map";
    EXPECT_EQ(test::countPixels(shot, map.at(0, 0.6f), map.max, yellowish), 0);
    // The map camera may have kept its last picture this frame (the quality's interval).
    const platform::RenderStats& stats = e->module<platform::RenderModule>()->lastStats();
    EXPECT_EQ(stats.cameras + stats.camerasSkipped, 3);
}

TEST(RenderModule, TexturesModelsAndImageFillsDraw) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    Bitmap shot = e.screenshot(3, kSize);
    ASSERT_FALSE(shot.empty());
    // A texture file on an interface image, untinted.
    Box swatch = canvasBox(*e, "Canvas/Swatch");
    EXPECT_TRUE(test::near(test::pixel(shot, swatch.at(0.5f, 0.5f).x, swatch.at(0.5f, 0.5f).y),
                           glm::ivec4(20, 220, 40, 255), 2));
    // A quarter of the bar, from the left.
    Box bar = canvasBox(*e, "Canvas/BarBack");
    glm::ivec4 white(255, 255, 255, 255), black(0, 0, 0, 255);
    EXPECT_TRUE(
        test::near(test::pixel(shot, bar.at(0.1f, 0.5f).x, bar.at(0.1f, 0.5f).y), white, 2));
    EXPECT_TRUE(
        test::near(test::pixel(shot, bar.at(0.3f, 0.5f).x, bar.at(0.3f, 0.5f).y), black, 2));
    // Half a pie from the top, clockwise: the right half.
    Box pie = canvasBox(*e, "Canvas/Pie");
    EXPECT_TRUE(yellowish(test::pixel(shot, pie.at(0.75f, 0.5f).x, pie.at(0.75f, 0.5f).y)));
    EXPECT_TRUE(yellowish(test::pixel(shot, pie.at(0.9f, 0.1f).x, pie.at(0.9f, 0.1f).y)));
    EXPECT_FALSE(yellowish(test::pixel(shot, pie.at(0.25f, 0.5f).x, pie.at(0.25f, 0.5f).y)));
    EXPECT_FALSE(yellowish(test::pixel(shot, pie.at(0.1f, 0.9f).x, pie.at(0.1f, 0.9f).y)));

    // A box with a texture file, and the glTF crate in its own tinted checker.
    glm::ivec2 box = project({0, 1, -1});
    EXPECT_TRUE(purplish(test::pixel(shot, box.x, box.y)));
    int warm = 0;
    glm::ivec2 crate = project({-6, 1, 0});
    for (int dy = -6; dy <= 6; dy += 3) {
        for (int dx = -6; dx <= 6; dx += 3) {
            glm::ivec4 c = test::pixel(shot, crate.x + dx, crate.y + dy);
            warm += c.x > c.y + 10 && c.y > c.z ? 1 : 0;
        }
    }
    EXPECT_GE(warm, 20) << "the crate's orange-tinted checker";
    // A texture with see-through texels cuts holes: the left half of the box's face is there,
    // the right half shows what lies behind it.
    glm::ivec2 solid = project({-3.5f, 3, -9}), hole = project({-2.5f, 3, -9});
    EXPECT_TRUE(
        test::near(test::pixel(shot, solid.x, solid.y), glm::ivec4(255, 255, 255, 255), 60));
    EXPECT_FALSE(test::near(test::pixel(shot, hole.x, hole.y), glm::ivec4(255, 255, 255, 255), 60));
    // A missing texture is reported once and its object still shows.
    EXPECT_EQ(e.countLogged("cannot load texture \"nothere\""), 1);
    EXPECT_FALSE(e.logged("GL error"));
}

TEST(RenderModule, SwappingAMaterialsTextureChangesEveryUser) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    glm::ivec2 painted = project({5, 1, -1});
    Bitmap before = e.screenshot(2, kSize);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(greenish(test::pixel(before, painted.x, painted.y)));
    auto* r = e->world().findPath("Painted")->getComponent<platform::MeshRenderer>();
    r->material->mainTexture = "purple";
    Bitmap after = e.screenshot(2, kSize, "render_material_swapped");
    glm::ivec4 c = test::pixel(after, painted.x, painted.y);
    EXPECT_FALSE(greenish(c));
    EXPECT_GT(c.z, c.y + 20) << "purple tinted by the material's green";
}

TEST(RenderModule, CamerasDrawInDepthOrderIntoTheirViewports) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    auto inset = [](const Bitmap& b) {
        return test::countPixels(b, {kSize.x * 3 / 4 + 2, 2}, {kSize.x - 2, kSize.y / 4 - 2},
                                 magenta);
    };
    const int quarter = (kSize.x / 4 - 4) * (kSize.y / 4 - 4);
    Bitmap shot = e.screenshot(2, kSize);
    EXPECT_EQ(inset(shot), quarter) << "the inset camera clears its corner last";
    EXPECT_EQ(test::countPixels(shot, {0, kSize.y / 4 + 2}, kSize, magenta), 0)
        << "and nothing outside it";
    auto* insetCam = e->world().findPath("InsetCamera")->getComponent<platform::Camera>();
    insetCam->depth = -5;  // now the main camera draws over it
    EXPECT_EQ(inset(e.screenshot(2, kSize)), 0);
    insetCam->depth = 5;
    insetCam->setEnabled(false);
    EXPECT_EQ(inset(e.screenshot(2, kSize)), 0);
}

TEST(RenderModule, TheSameShadersRunOnGlEs3) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    platform::Window::Settings settings;
    settings.size = {640, 360};
    settings.gles = true;
    std::string error;
    std::unique_ptr<platform::Window> window = platform::Window::open(settings, error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(window->gles());
    // Debian builds ImGui's GL backend for desktop GL (a phone build compiles it for ES), so
    // this check of our own shaders leaves the interface out.
    e->world().findPath("Canvas")->setActive(false);
    auto* renderer = e->module<platform::RenderModule>();
    ASSERT_TRUE(renderer->initGraphics(true, error)) << error;
    renderer->setFramebufferSize(window->drawableSize());
    e->input().setScreenSize(window->drawableSize());
    for (int i = 0; i < 2; ++i) {
        e->step();
    }
    Bitmap shot = renderer->readFramebuffer();
    renderer->shutdownGraphics();
    window.reset();
    glm::ivec2 box = project({0, 1, -1}, {640, 360});
    EXPECT_TRUE(purplish(test::pixel(shot, box.x, box.y)));
    EXPECT_EQ(renderer->framesDrawn(), 2u);
    EXPECT_FALSE(e.logged("GL error"));
}

TEST(RenderModule, ImmediateModeItemsDrawOverTheCanvasAndClickWhereDrawn) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kContent / "views.json");
    auto& probe = e->world().createObject("Probe").addComponent<GuiProbe>();
    // The pass's rectangles are screen pixels from the top left: the box is blue at its corner,
    // the button a nearly opaque grey plate over it with a light label.
    Bitmap shot = e.screenshot(3, kSize, "render_gui");
    ASSERT_FALSE(shot.empty());
    EXPECT_TRUE(test::near(test::pixel(shot, 610, 310), glm::ivec4(0, 0, 255, 255), 2));
    glm::ivec4 plate = test::pixel(shot, 650, 350);
    EXPECT_TRUE(plate.x == plate.y && plate.z > plate.y && plate.z < plate.y + 60 && plate.x > 30 &&
                plate.x < 120)
        << plate.x << "," << plate.y << "," << plate.z;
    EXPECT_GT(test::countPixels(shot, {640, 340}, {860, 430},
                                [](glm::ivec4 c) { return c.x > 200 && c.y > 200; }),
              100)
        << "the label on the plate";
    EXPECT_GT(test::countPixels(shot, {600, 255}, {900, 295},
                                [](glm::ivec4 c) { return c.x > 200 && c.y > 200; }),
              30)
        << "the label";

    auto& h = e->world().createObject("Clicker").addComponent<test::FrameHook>();
    h.fn = [](int frame) {
        if (frame == 2) {
            pushButton(true, {750, 385});
        } else if (frame == 3) {
            pushButton(false, {752, 386});
        } else if (frame == 4) {
            pushButton(true, {300, 385});  // beside it
        } else if (frame == 5) {
            pushButton(false, {300, 385});
        }
    };
    platform::WindowOptions options;
    options.size = kSize;
    options.frames = 8;
    ASSERT_EQ(platform::runWindow(*e, options), 0);
    EXPECT_EQ(probe.clicks, 1);
}

TEST(RenderModule, WhatAWholeSceneDidNotUseIsLetGo) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    platform::Window::Settings settings;
    settings.size = {320, 180};
    std::string error;
    std::unique_ptr<platform::Window> window = platform::Window::open(settings, error);
    ASSERT_NE(window, nullptr) << error;
    auto* renderer = e->module<platform::RenderModule>();
    ASSERT_TRUE(renderer->initGraphics(window->gles(), error)) << error;
    renderer->setFramebufferSize(window->drawableSize());
    e.loadFile(kContent / "views.json");
    e->step();
    EXPECT_EQ(renderer->gpu()->textureCount(), 4u) << "purple, green, holes and the missing one";
    EXPECT_EQ(renderer->gpu()->meshCount(), 3u) << "plane, box and the crate model";
    // The next scene keeps what the last one used, in case it comes back...
    e.loadFile(kContent / "components.json");
    e->step();
    EXPECT_EQ(renderer->gpu()->textureCount(), 4u);
    EXPECT_EQ(renderer->gpu()->meshCount(), 5u) << "now with the sphere and the capsule";
    // ...and once a whole scene has gone by without them, they go.
    e.loadFile(kContent / "components.json");
    e->step();
    EXPECT_EQ(renderer->gpu()->textureCount(), 2u) << "purple and green";
    EXPECT_EQ(renderer->gpu()->meshCount(), 4u) << "the plane went";
    renderer->shutdownGraphics();
}
