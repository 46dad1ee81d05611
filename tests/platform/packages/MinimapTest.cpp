// Where the minimap puts its markers and the player's arrow for known camera poses, headless.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "JoystickEar.h"
#include "helpers/TestEngine.h"
#include "platform/packages/Minimap.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiModule.h"

using platform::Minimap;
using platform::MinimapMarker;
using platform::MinimapShape;

namespace {

// minimap.json: a 320 px circle centred at (1720, 880), 40 m across: 8 px a metre; markers
// 24 px; the rim 6 px.
constexpr glm::vec2 kCentre{1720, 880};
constexpr float kPxPerMetre = 8;
constexpr float kRimReach = 160 - 6 - 12;  // from the centre to a pinned marker's centre

class MapRig {
public:
    MapRig() {
        std::string error;
        EXPECT_TRUE(
            e->scenes().loadFileNow(std::string(MP_TEST_SCENES) + "/packages/minimap.json", error))
            << error;
    }
    Minimap& map() { return *e->world().findPath("Canvas/Minimap")->getComponent<Minimap>(); }
    MinimapMarker& marker(const char* path) {
        return *e->world().findPath(path)->getComponent<MinimapMarker>();
    }
    platform::Node& node(const char* path) { return e->world().findPath(path)->node(); }
    std::optional<glm::vec2> at(const char* path) {
        auto b = map().blipOf(marker(path));
        return b ? std::optional<glm::vec2>(b->position) : std::nullopt;
    }

private:
    bool registered_ = (test::registerPackageTestTypes(), true);

public:
    test::TestEngine e{MP_TEST_SCENES, true};
};

void expectAt(std::optional<glm::vec2> seen, glm::vec2 wanted, const char* what) {
    ASSERT_TRUE(seen.has_value()) << what << " is not on the map";
    EXPECT_NEAR(seen->x, wanted.x, 0.01) << what;
    EXPECT_NEAR(seen->y, wanted.y, 0.01) << what;
}

glm::quat yawThenLookDown(float yawDegrees) {
    return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
}

}  // namespace

TEST(Minimap, MarkersSitWhereTheOverheadCameraSeesThem) {
    MapRig r;
    r.e->step();
    Minimap& map = r.map();
    const platform::UiRect pic = map.pictureRect();
    EXPECT_EQ(pic.min, glm::vec2(1560, 720));
    EXPECT_EQ(pic.max, glm::vec2(1880, 1040));

    // Straight down, north (+Z) up: east is right.
    expectAt(r.at("Enemy1"), kCentre + glm::vec2(10 * kPxPerMetre, 0), "the enemy 10 m east");
    auto pinned = map.blipOf(r.marker("Enemy2"));
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(pinned->pinned);
    expectAt(pinned->position, kCentre + glm::vec2(0, kRimReach), "30 m north, on the rim");
    EXPECT_FALSE(r.at("Enemy3")) << "off the map and not pinned";
    EXPECT_EQ(map.blips().size(), 2u) << "the switched-off object shows no marker";
    auto arrow = map.playerArrow();
    ASSERT_TRUE(arrow);
    expectAt(arrow->position, kCentre, "the player");
    expectAt(arrow->heading, {0, 1}, "facing north");

    // The map follows the camera: over the enemy, the enemy is in the middle.
    r.node("MapCamera").setPosition({10, 50, 0});
    expectAt(r.at("Enemy1"), kCentre, "under the camera");
    // ... and turns with it: turned to face east, east is up and north is left.
    r.node("MapCamera").setPosition({0, 50, 0});
    r.node("MapCamera").setRotation(yawThenLookDown(90));
    expectAt(r.at("Enemy1"), kCentre + glm::vec2(0, 10 * kPxPerMetre), "east is up");
    expectAt(map.playerArrow()->heading, {-1, 0}, "the player faces north: left");
    r.node("MapCamera").setRotation(yawThenLookDown(0));

    // The player's arrow goes where the player is and points where the player faces.
    r.node("Player").setPosition({5, 0, -5});
    r.node("Player").setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    arrow = map.playerArrow();
    expectAt(arrow->position, kCentre + glm::vec2(40, -40), "the player moved");
    expectAt(arrow->heading, {1, 0}, "facing east");

    // A wider picture is cropped to the frame, never stretched: the scale stays.
    r.e->world().findPath("MapCamera")->getComponent<platform::Camera>()->targetWidth = 512;
    expectAt(r.at("Enemy1"), kCentre + glm::vec2(10 * kPxPerMetre, 0), "same place");
    r.e->world().findPath("MapCamera")->getComponent<platform::Camera>()->targetWidth = 256;

    // Taking a marker off the map.
    EXPECT_TRUE(MinimapMarker::removeItem(*r.e->world().findPath("Enemy1"), false));
    EXPECT_FALSE(r.at("Enemy1"));
    r.e->world().findPath("Sleeper")->setActive(true);
    expectAt(r.at("Sleeper"), kCentre + glm::vec2(-5 * kPxPerMetre, 0), "woken");
}

TEST(Minimap, RoundedSquareKeepsMarkersOutOfItsCorners) {
    MapRig r;
    Minimap& map = r.map();
    map.shape = MinimapShape::RoundedSquare;
    map.cornerRadius = 0;
    r.node("Enemy3").setPosition({-17, 0, 17});  // 136 px out on both axes: in the square's corner
    expectAt(r.at("Enemy3"), kCentre + glm::vec2(-136, 136), "square corner");
    map.cornerRadius = 60;
    EXPECT_FALSE(r.at("Enemy3")) << "cut off by the rounded corner";
    r.marker("Enemy3").pinToEdge = true;
    auto b = map.blipOf(r.marker("Enemy3"));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->pinned);
    EXPECT_NEAR(b->position.x - kCentre.x, -(b->position.y - kCentre.y), 0.01)
        << "pinned along its direction";
    // Inside the rounded rim: 42 px of corner around a core 100 px out.
    glm::vec2 q = glm::abs(b->position - kCentre) - glm::vec2(100);
    EXPECT_NEAR(glm::length(q), 42, 0.05);
    // Far off to the east it waits on the straight edge.
    r.node("Enemy3").setPosition({100, 0, 0});
    expectAt(r.at("Enemy3"), kCentre + glm::vec2(kRimReach, 0), "right edge");
}

TEST(Minimap, DrawsThePictureMarkersArrowAndRimWithItsObject) {
    MapRig r;
    r.e->step();
    r.e->step();
    const auto& items = r.e->module<platform::UiModule>()->lastGui().items();
    platform::SceneObject* mapObject = r.e->world().findPath("Canvas/Minimap");
    const platform::GuiItem* picture = nullptr;
    const platform::GuiItem* enemy = nullptr;
    for (const auto& item : items) {
        EXPECT_EQ(item.layer.get(), mapObject) << "drawn in the canvas's stacking";
        if (item.kind == platform::GuiItemKind::Image && item.texture == "minimap") {
            picture = &item;
        }
        // The pass runs from the top left: the enemy at canvas (1800, 880) is at (1800, 200).
        if (item.kind == platform::GuiItemKind::Circle && item.thickness == 0 &&
            glm::distance(item.rect.center(), glm::vec2(1800, 200)) < 0.01f) {
            enemy = &item;
        }
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect, (platform::GuiRect{1560, 40, 320, 320}));
    EXPECT_GE(picture->rounding, 160) << "round";
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->color, glm::vec4(1, 0.1f, 0.1f, 1));
    EXPECT_EQ(enemy->rect.width, 24);
    EXPECT_EQ(items.back().kind, platform::GuiItemKind::Circle) << "the rim on top";
    EXPECT_GT(items.back().thickness, 0);

    // A camera handed over without a texture is made to draw into the map, not over the game.
    auto* cam = r.e->world().findPath("MapCamera")->getComponent<platform::Camera>();
    cam->targetTexture.clear();
    r.e->step();
    EXPECT_EQ(cam->targetTexture, "minimap:Canvas/Minimap");
}
