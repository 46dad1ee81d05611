// The window drawn for real (SDL's offscreen driver on Mesa's software GL, no display): the
// fixture scene's panel, text, button and 3D objects show where they must, at every window size,
// with the interface letter-boxed onto the 1920 x 1080 canvas.
//
// MP_TEST_SCREENSHOT_DIR=/some/folder keeps the pictures for a look.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectPlacement.h"

using platform::Bitmap;

namespace {

// Flat colours the fixture scene must show, compared through test::near within 2 to 4 steps per
// channel, alpha included.
const glm::ivec4 kNavy{26, 36, 82, 255};
const glm::ivec4 kOrange{255, 140, 0, 255};
const glm::ivec4 kSky{140, 179, 224, 255};
const glm::ivec4 kCyan{0, 255, 255, 255};

// A canvas object's rectangle in picture pixels (top-left origin): min corner and max corner.
struct Box {
    glm::ivec2 min;
    glm::ivec2 max;
    glm::ivec2 centre() const { return (min + max) / 2; }
};

// Takes the object's rectangle in canvas units and lets CanvasScaler map it into a window of the
// given size, so the expected place follows the layout and is not written down per size. The path
// must name an object in the loaded scene. Fractions are cut off, so an edge can be up to a pixel
// out.
Box canvasBox(platform::Engine& e, const char* path, glm::ivec2 size) {
    platform::SceneObject* o = e.world().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    platform::GuiRect r =
        platform::CanvasScaler(size).canvasToGui(platform::RectPlacement::rectOf(*o));
    return {{static_cast<int>(r.x), static_cast<int>(r.y)},
            {static_cast<int>(r.x + r.width), static_cast<int>(r.y + r.height)}};
}

glm::ivec2 worldToPicture(glm::vec3 world, glm::ivec2 size) {
    platform::Camera* cam = platform::Camera::main();
    EXPECT_NE(cam, nullptr);
    glm::vec3 s = cam->worldToScreenPoint(world, size);
    // Screen points count y from the bottom and pictures from the top, hence the flip: in a 720
    // high picture, y 0 becomes row 719 and y 719 becomes row 0.
    return {static_cast<int>(s.x), size.y - 1 - static_cast<int>(s.y)};
}

// The mesh tests use wide ranges because light and shading change the brightness. The red, blue,
// yellow and magenta ranges do not overlap, so a pixel can pass one of the four at most.
bool reddish(glm::ivec4 c) {
    return c.x > 120 && c.y < 60 && c.z < 60;
}
bool bluish(glm::ivec4 c) {
    return c.z > 120 && c.x < 80 && c.y < 110;
}
// The button's orange (255, 140, 0) passes as well, so this suits a probe at a known point, not a
// count over a picture with the interface in it.
bool yellowish(glm::ivec4 c) {
    return c.x > 120 && c.y > 100 && c.z < 60;
}
// Neither this nor black() accepts the navy panel or the orange button, which is what lets the two
// pick out the text drawn on them.
bool white(glm::ivec4 c) {
    return c.x > 200 && c.y > 200 && c.z > 200;
}
bool black(glm::ivec4 c) {
    return c.x < 50 && c.y < 50 && c.z < 50;
}
bool magenta(glm::ivec4 c) {
    return c.x > 120 && c.y < 60 && c.z > 120;
}

int area(const Box& b) {
    return (b.max.x - b.min.x) * (b.max.y - b.min.y);
}

}  // namespace

TEST(Screenshot, FixtureSceneShowsPanelTextButtonAndMeshes) {
    // Has to come before the engine: it skips the test where GL is absent, and it sets the video
    // driver, which SDL reads when its video starts.
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{1280, 720};
    Bitmap shot = e.screenshot(3, size, "render_screenshot");
    ASSERT_EQ(shot.width(), size.x);
    ASSERT_EQ(shot.height(), size.y);

    // Not blank: a lit, shaded, anti-aliased picture has many colours.
    std::set<std::uint32_t> colours;
    // A step of 16 bytes looks at every fourth pixel, plenty for a count of colours.
    for (std::size_t i = 0; i < shot.pixels().size(); i += 16) {
        const std::uint8_t* p = &shot.pixels()[i];
        // Packs red, green and blue into one number, (1, 2, 3) becoming 0x010203; alpha is left
        // out so that it cannot add colours.
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_TRUE(test::near(test::pixel(shot, 700, 10), kSky, 3)) << "the camera's clear colour";

    // The panel, its title in white and its orange button with a black label.
    Box panel = canvasBox(*e, "Canvas/Panel", size);
    EXPECT_TRUE(test::near(test::pixel(shot, panel.centre().x, panel.centre().y), kNavy, 3));
    Box title = canvasBox(*e, "Canvas/Panel/Title", size);
    EXPECT_GT(test::countPixels(shot, title.min, title.max, white), 300);
    EXPECT_EQ(test::countPixels(shot, title.max + glm::ivec2(0, 10), panel.max, white), 0)
        << "white pixels outside the title";
    Box play = canvasBox(*e, "Canvas/Panel/Play", size);
    // Half the area is asked for, not all of it, since the label covers part of the plate.
    EXPECT_GT(test::countPixels(shot, play.min, play.max,
                                [](glm::ivec4 c) { return test::near(c, kOrange, 4); }),
              area(play) / 2);
    EXPECT_GT(test::countPixels(shot, play.min, play.max, black), 150) << "the PLAY label";

    // The meshes where the camera puts them, in their colours under the light.
    glm::ivec2 box = worldToPicture({1.2f, 1, 0}, size);
    EXPECT_TRUE(reddish(test::pixel(shot, box.x, box.y)));
    glm::ivec2 sphere = worldToPicture({4.5f, 1, 1.5f}, size);
    EXPECT_TRUE(bluish(test::pixel(shot, sphere.x, sphere.y)));
    glm::ivec2 cylinder = worldToPicture({-1.5f, 1, 5}, size);
    EXPECT_TRUE(yellowish(test::pixel(shot, cylinder.x, cylinder.y)));
    // The inactive object is not drawn.
    EXPECT_EQ(test::countPixels(shot, {0, 0}, size, magenta), 0);

    // The module belongs to the engine, not to the window run, so its figures can still be read
    // after screenshot() returns.
    const platform::RenderStats& stats = e->module<platform::RenderModule>()->lastStats();
    EXPECT_EQ(stats.cameras, 1);
    EXPECT_EQ(stats.uiElements, 5) << "banner, panel, title, button, label";
    EXPECT_GT(stats.shadowCasters, 0);
    EXPECT_FALSE(e.logged("GL error"));
}

TEST(Screenshot, ActivationShowsAndHidesObjects) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{960, 540};
    e->world().findPath("Hidden")->setActive(true);
    // Hidden is switched on as a whole object, while here the object stays active and just its
    // renderer goes off, so both kinds of switch are exercised.
    e->world().findPath("RedBox")->getComponent<platform::MeshRenderer>()->setEnabled(false);
    Bitmap shot = e.screenshot(2, size, "render_activation");
    ASSERT_FALSE(shot.empty());
    glm::ivec2 hidden = worldToPicture({1.2f, 1, -3}, size);
    EXPECT_TRUE(magenta(test::pixel(shot, hidden.x, hidden.y)));
    glm::ivec2 box = worldToPicture({1.2f, 1.9f, 0.5f}, size);  // above the magenta slab
    EXPECT_FALSE(reddish(test::pixel(shot, box.x, box.y))) << "a disabled renderer draws nothing";
    // The probe above looks at one spot; this count makes sure no red is left anywhere else.
    EXPECT_EQ(test::countPixels(shot, {0, 0}, size, reddish), 0);
}

TEST(Screenshot, CanvasIsLetterBoxedAtEveryWindowShape) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    // One window of the canvas's own 16:9 shape, a square, one wider and one narrower, so that
    // bars are needed above and below in some and at the sides in another. One engine runs all
    // four windows in turn.
    const glm::ivec2 sizes[] = {{1280, 720}, {1000, 1000}, {1600, 600}, {640, 480}};
    for (glm::ivec2 size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        Bitmap shot = e.screenshot(
            2, size, "render_letterbox_" + std::to_string(size.x) + "x" + std::to_string(size.y));
        ASSERT_EQ(shot.width(), size.x);
        ASSERT_EQ(shot.height(), size.y);
        platform::CanvasScaler scaler(size);
        Box panel = canvasBox(*e, "Canvas/Panel", size);
        EXPECT_TRUE(test::near(test::pixel(shot, panel.centre().x, panel.centre().y), kNavy, 3));
        // The title's ink is centred in its rectangle, whatever the scale.
        Box title = canvasBox(*e, "Canvas/Panel/Title", size);
        int ink = 0;
        // Searches the whole panel, not just the title's rectangle, so ink that strays outside it
        // pulls the centre away and is noticed.
        glm::vec2 c = test::centroid(shot, panel.min, panel.max, white, &ink);
        ASSERT_GT(ink, 20);
        // The slack grows with the window: at 1280 x 720 it is 3 + 5.12, about 8 pixels across,
        // and 3 + 7.2, about 10 down.
        EXPECT_NEAR(c.x, title.centre().x, 3 + size.x * 0.004);
        EXPECT_NEAR(c.y, title.centre().y, 3 + size.y * 0.01);
        // The banner shows on the canvas and is cut off at its edge, never in a bar.
        const int top = static_cast<int>(size.y - scaler.viewport().max.y);
        EXPECT_GT(test::countPixels(shot, {0, top}, size,
                                    [](glm::ivec4 p) { return test::near(p, kCyan, 2); }),
                  100);
        // Stops one row short of the edge, as that row may be partly covered. Where there is no
        // bar above, top is 0, the box is empty and the count is 0.
        EXPECT_EQ(test::countPixels(shot, {0, 0}, {size.x, top - 1},
                                    [](glm::ivec4 p) { return test::near(p, kCyan, 2); }),
                  0);
    }
}

TEST(Screenshot, ShadowsDarkenAndFogTintsTheDistance) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{800, 450};
    auto* light = e->world().findPath("Sun")->getComponent<platform::Light>();
    auto* settings = e->world().findPath("Sun")->getComponent<platform::RenderSettings>();
    // The interface would cover part of the ground being compared.
    e->world().findPath("Canvas")->setActive(false);
    Bitmap lit = e.screenshot(2, size, "render_shadows_on");
    // Changes add up, since the same world is drawn again: the first picture has shadows and fog,
    // the second fog alone, the third neither. Neighbouring pictures thus differ in a single
    // setting.
    light->shadows = false;
    Bitmap unshadowed = e.screenshot(2, size);
    settings->fog = false;
    Bitmap clear = e.screenshot(2, size);
    ASSERT_FALSE(lit.empty() || unshadowed.empty() || clear.empty());

    int darker = 0, brighter = 0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            glm::ivec4 a = test::pixel(lit, x, y), b = test::pixel(unshadowed, x, y);
            // Compares the sums of the three colours; a change of 30 is about 10 per channel,
            // which ignores small rounding differences. From (80, 90, 70) to (60, 70, 50) is -60
            // and counts as darker.
            int d = (a.x + a.y + a.z) - (b.x + b.y + b.z);
            darker += d < -30 ? 1 : 0;
            brighter += d > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(darker, 1000) << "shadows fall on the ground";
    EXPECT_EQ(brighter, 0) << "a shadow only ever darkens";

    // Far ground leans toward the fog colour (the sky's); near ground hardly changes.
    glm::ivec2 far = worldToPicture({-12, 0, 28}, size);
    // Both pictures lack shadows, so the difference at this point comes from the fog.
    glm::ivec4 fogged = test::pixel(unshadowed, far.x, far.y);
    glm::ivec4 plain = test::pixel(clear, far.x, far.y);
    EXPECT_GT(fogged.z, plain.z + 15) << "toward the bluish fog";
    glm::ivec2 nearGround = worldToPicture({-3, 0, -5}, size);
    EXPECT_TRUE(test::near(test::pixel(unshadowed, nearGround.x, nearGround.y),
                           test::pixel(clear, nearGround.x, nearGround.y), 12));
}

TEST(Screenshot, ButtonLooksPressedAndNotInteractable) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{1280, 720};
    Box play = canvasBox(*e, "Canvas/Panel/Play", size);
    auto sample = [&](const Bitmap& b) {
        // A spot of the plate clear of the label.
        return test::pixel(b, play.min.x + 12, play.min.y + 12);
    };
    auto* button = e->world().findPath("Canvas/Panel/Play")->getComponent<platform::Button>();
    button->interactable = false;
    Bitmap disabled = e.screenshot(2, size, "render_button_disabled");
    // Half-transparent orange, dimmed, over the navy panel.
    EXPECT_TRUE(test::near(sample(disabled), glm::ivec4(112, 72, 41, 255), 6))
        << sample(disabled).x << "," << sample(disabled).y << "," << sample(disabled).z;

    button->interactable = true;
    auto& hook = e->world().createObject("Presser").addComponent<test::FrameHook>();
    glm::ivec2 at = play.centre();
    // The press is built inside a frame because the window whose ID it carries exists only while
    // screenshot() runs. No release follows, so the button is still held down when the last of the
    // four frames is drawn.
    hook.fn = [at](int frame) {
        if (frame == 1) {
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.button = SDL_BUTTON_LEFT;
            down.button.x = at.x;
            down.button.y = at.y;
            down.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            SDL_PushEvent(&down);
        }
    };
    Bitmap pressed = e.screenshot(4, size, "render_button_pressed");
    // The plate's orange (255, 140, 0) at about 0.78 of its brightness, this time opaque, so no
    // navy shows through.
    EXPECT_TRUE(test::near(sample(pressed), glm::ivec4(199, 109, 0, 255), 4))
        << sample(pressed).x << "," << sample(pressed).y << "," << sample(pressed).z;
}

TEST(Screenshot, ChildrenFollowTheirMovingAncestors) {
    // Two renderers under one parent, under a turned and scaled grandparent: both drawn where
    // the whole chain puts them, and again after the grandparent moves in play.
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    const glm::ivec2 size{960, 540};
    platform::World& world = e->world();
    platform::SceneObject& grand = world.createObject("Grandparent");
    platform::SceneObject& parent = world.createObject("Parent");
    grand.node().setLocalPosition({0.5f, 0, 0});
    grand.node().setLocalEulerAngles({0, 12, 0});
    grand.node().setLocalScale(glm::vec3(0.9f));
    parent.node().setParent(&grand.node(), false);
    parent.node().setLocalPosition({0.3f, 0, 0.2f});
    platform::SceneObject* red = world.findPath("RedBox");
    platform::SceneObject* blue = world.findPath("BlueSphere");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    // Taken before the box gets its new parent, as the place it must have left by the end.
    const glm::vec3 oldRed = red->node().position();
    red->node().setParent(&parent.node(), true);
    blue->node().setParent(&parent.node(), true);
    auto& hook = world.createObject("Mover").addComponent<test::FrameHook>();
    hook.fn = [&grand](int frame) {
        // Waits for the second frame so that the first is drawn with the old placement; a renderer
        // that held on to that placement would then show up in the final picture.
        if (frame == 2) {
            grand.node().setLocalPosition({-2.0f, 0, 0});
        }
    };
    Bitmap shot = e.screenshot(4, size, "render_moving_ancestors");
    ASSERT_FALSE(shot.empty());
    const glm::ivec2 r = worldToPicture(red->node().position(), size);
    const glm::ivec2 b = worldToPicture(blue->node().position(), size);
    // The grandparent goes from x 0.5 to -2.0, and its own turn and scale do not affect its own
    // position, so what hangs below it shifts by 2.5, clear of the 2.0 asked for.
    EXPECT_GT(glm::distance(red->node().position(), oldRed), 2.0f) << "the chain moved it";
    EXPECT_TRUE(reddish(test::pixel(shot, r.x, r.y)));
    EXPECT_TRUE(bluish(test::pixel(shot, b.x, b.y)));
    const glm::ivec2 old = worldToPicture(oldRed, size);
    EXPECT_FALSE(reddish(test::pixel(shot, old.x, old.y))) << "still drawn where it was";
}
