// The rider's control set on the bike fixture (controls.json), played as a player plays it:
// thumbs on the pedals and the steering buttons, keys and a controller's buttons on a desktop,
// the nitro offer panel, and the layouts for one and two hands at every interface size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlsRig.h"
#include "level/GameSetup.h"
#include "menus/GameSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/packages/AircraftWeapon.h"
#include "platform/packages/GestureJoystick.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/RectPlacement.h"
#include "world/BikeUIControls.h"
#include "world/CameraFollow.h"
#include "world/ControlSetLayout.h"

using game::GameSettings;
using platform::Key;
using platform::MotorbikeController;

namespace {

const std::string kSet = "Canvas/RiderControls/";

// What each bike control writes while held, and its state at rest.
struct Input {
    const char* control;
    Key key;
    Key otherKey;
    std::function<float(const MotorbikeController&)> read;
    float held;
};

const std::vector<Input>& inputs() {
    static const std::vector<Input> all = {
        {"Throttle", Key::W, Key::PadRT, [](auto& b) { return b.forwardThrottle; }, 1},
        {"Brake", Key::S, Key::Down, [](auto& b) { return b.reverseThrottle; }, 1},
        {"SteerLeft", Key::A, Key::Left, [](auto& b) { return b.steeringAmount; }, -1},
        {"SteerRight", Key::D, Key::Right, [](auto& b) { return b.steeringAmount; }, 1},
        {"HandBrake", Key::Space, Key::Space, [](auto& b) { return b.handBrake ? 1.f : 0.f; }, 1},
        {"Boost", Key::Shift, Key::PadLB, [](auto& b) { return b.shift ? 1.f : 0.f; }, 1},
    };
    return all;
}

class Bike : public ::testing::Test {
protected:
    void SetUp() override { game::GameSetup::Nos_once = false; }
    void TearDown() override {
        game::GameSetup::Nos_once = false;
        GameSettings::setControlLayout(game::ControlLayout::TwoHands);
        GameSettings::setUiScalePercent(100);
    }

    MotorbikeController& bike() { return r->component<MotorbikeController>("Player"); }
    platform::PressBinding& control(const std::string& name) {
        return r->component<platform::PressBinding>(kSet + name);
    }
    float speed() { return bike().speed; }

    std::unique_ptr<test::ControlsRig> r = std::make_unique<test::ControlsRig>();
};

}  // namespace

TEST_F(Bike, EveryPedalAndButtonWritesItsInputWhileAThumbHoldsItAndLetsGoOnRelease) {
    for (const Input& in : inputs()) {
        const int finger = r->touch(kSet + in.control);
        r->frames(2);
        EXPECT_EQ(in.read(bike()), in.held) << in.control;
        r->lift(finger);
        r->frames(1);
        EXPECT_EQ(in.read(bike()), 0) << in.control << ": releasing it sets 0";
    }
}

TEST_F(Bike, TheKeysAndAControllerDriveTheSameControlsAsTheThumbs) {
    for (const Input& in : inputs()) {
        for (Key k : {in.key, in.otherKey}) {
            r->key(k, true);
            r->frames(1);
            EXPECT_EQ(in.read(bike()), in.held) << in.control << " " << platform::keyName(k);
            EXPECT_TRUE(control(in.control).isDown()) << "through the on-screen control";
            r->key(k, false);
            r->frames(1);
            EXPECT_EQ(in.read(bike()), 0) << in.control << " " << platform::keyName(k);
        }
    }
    // Holding W rides off as the pedal does.
    r->key(Key::W, true);
    r->run(2);
    EXPECT_GT(speed(), 8);
    EXPECT_GT(r->object("Player").node().position().z, 6);
    r->key(Key::W, false);
    r->run(0.5);
    EXPECT_EQ(bike().forwardThrottle, 0);
}

TEST_F(Bike, TwoThumbsSteerAndRideAtOnce) {
    const int gas = r->touch(kSet + "Throttle");
    const int steer = r->touch(kSet + "SteerRight");
    r->run(1.5);
    EXPECT_EQ(bike().forwardThrottle, 1);
    EXPECT_EQ(bike().steeringAmount, 1);
    const glm::vec3 heading = r->object("Player").node().forward();
    EXPECT_GT(heading.x, 0.3f) << "turned right on the way";
    EXPECT_GT(speed(), 5);
    // The steering thumb lifts: the gas thumb still rides.
    r->lift(steer);
    r->frames(2);
    EXPECT_EQ(bike().steeringAmount, 0);
    EXPECT_EQ(bike().forwardThrottle, 1);
    // A tap on the camera button with a third finger meanwhile still switches the view.
    r->press(kSet + "CameraSwitch");
    EXPECT_EQ(r->component<game::CameraFollow>("MainCamera").view(), 1);
    EXPECT_EQ(bike().forwardThrottle, 1);
    r->lift(gas);
    r->frames(1);
    EXPECT_EQ(bike().forwardThrottle, 0);
}

TEST_F(Bike, ControlsHiddenUnderAThumbLetTheBikeGo) {
    // What the level does when it pauses or ends: it hides the play screen's controls.
    r->touch(kSet + "Throttle");
    r->key(Key::D, true);
    r->frames(3);
    r->object("Canvas/RiderControls").setActive(false);
    r->frames(1);
    EXPECT_EQ(bike().forwardThrottle, 0);
    EXPECT_EQ(bike().steeringAmount, 0);
    // Shown again with D still held, it steers again; the lifted-off thumb does not come back.
    r->object("Canvas/RiderControls").setActive(true);
    r->frames(1);
    EXPECT_EQ(bike().steeringAmount, 1);
    EXPECT_EQ(bike().forwardThrottle, 0);
}

TEST_F(Bike, TheFireButtonLaunchesTheGunEveryFrameItIsHeld) {
    auto& gun = r->component<platform::AircraftWeapon>("Robot");
    r->key(Key::F, true);
    r->run(2.05);
    r->key(Key::F, false);
    r->run(1);
    EXPECT_EQ(gun.volleys, 5) << "held for 2 s at 2 volleys a second: at 0, 0.5, 1, 1.5, 2 s";
}

TEST_F(Bike, TheNitroOfferPausesTheGameUntilItIsDealtWithOrPutOff) {
    platform::Engine& e = *r->e;
    auto shown = [&](const char* name) { return r->object(kSet + name).activeInHierarchy(); };
    EXPECT_TRUE(shown("NosOffer"));
    EXPECT_FALSE(shown("NosPanel"));
    r->key(Key::W, true);
    r->run(1);
    r->press(kSet + "NosOffer");
    EXPECT_EQ(e.time().timeScale(), 0);
    EXPECT_TRUE(shown("NosPanel"));
    // Paused: the bike stands still however long the panel stays, pedal held or not.
    r->frames(2);
    const glm::vec3 stopped = r->object("Player").node().position();
    const float clock = e.time().time();
    r->run(2);
    EXPECT_EQ(r->object("Player").node().position(), stopped);
    EXPECT_EQ(e.time().time(), clock);
    // The offer's unlock and video do nothing beyond the debug line; the panel stays.
    r->press(kSet + "NosPanel/Box/NosUnlock");
    r->press(kSet + "NosPanel/Box/NosVideo");
    EXPECT_TRUE(r->e.logged("unlock_Nos_pressed"));
    EXPECT_TRUE(shown("NosPanel"));
    EXPECT_EQ(e.time().timeScale(), 0);
    // Back puts it off: the game runs, the offer stays for later.
    r->press(kSet + "NosPanel/Box/NosBack");
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_FALSE(shown("NosPanel"));
    EXPECT_TRUE(shown("NosOffer"));
    EXPECT_FALSE(game::GameSetup::Nos_once);
    // N opens it and N puts it off again; No thanks deals with it for good.
    for (bool open : {true, false}) {
        r->key(Key::N, true);
        r->frames(1);
        r->key(Key::N, false);
        r->frames(1);
        EXPECT_EQ(shown("NosPanel"), open);
        EXPECT_EQ(e.time().timeScale(), open ? 0 : 1);
    }
    r->key(Key::N, true);
    r->frames(1);
    r->key(Key::N, false);
    r->key(Key::Enter, true);
    r->frames(2);
    r->key(Key::Enter, false);
    r->frames(1);
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_FALSE(shown("NosPanel"));
    EXPECT_FALSE(shown("NosOffer"));
    EXPECT_TRUE(game::GameSetup::Nos_once);
}

TEST_F(Bike, AClosedNitroOfferStaysClosedOnARestartUntilANewLevelChoice) {
    r->press(kSet + "NosOffer");
    r->press(kSet + "NosPanel/Box/NosNoThanks");
    ASSERT_TRUE(game::GameSetup::Nos_once);
    // Restart: the same level again.
    r->e->time().setTimeScale(0);  // as a pause before the restart leaves it
    r->load();
    r->frames(1);
    EXPECT_FALSE(r->object(kSet + "NosOffer").activeSelf());
    EXPECT_FALSE(r->object(kSet + "NosPanel").activeSelf());
    EXPECT_EQ(r->e->time().timeScale(), 1) << "the game runs";
    // A new level choice clears the mark (the level selection's level buttons and the next-level
    // button do): the offer is back in its scene state.
    game::GameSetup::Nos_once = false;
    r->load();
    r->frames(1);
    EXPECT_TRUE(r->object(kSet + "NosOffer").activeSelf());
    EXPECT_FALSE(r->object(kSet + "NosPanel").activeSelf());
}

TEST(BikeUIControls, WithoutAMotorbikeTheBikeButtonsDoNothing) {
    // The aircraft's scene has no motorbike controller.
    test::ControlsRig r("flight.json");
    platform::SceneObject& o = r.e->world().createObject("BikeButtons");
    auto& ui = o.addComponent<game::BikeUIControls>();
    EXPECT_EQ(ui.bike(), nullptr);
    for (const char* op : {"BikeAccelForward", "BikeAccelBack", "BikeSteer"}) {
        EXPECT_EQ(r.e->sendMessage(o, op, 1.0f), 1) << op;
    }
    for (const char* op : {"BikeHandBrake", "BikeShift"}) {
        EXPECT_EQ(r.e->sendMessage(o, op, true), 1) << op;
    }
    r.frames(2);
    EXPECT_EQ(r.e.lastError(), "");
}

TEST_F(Bike, BothLayoutsFitEveryInterfaceSizeWithBigControlsThatNeverOverlap) {
    auto& layout = r->component<game::ControlSetLayout>("Canvas/RiderControls");
    platform::SceneObject& set = r->object("Canvas/RiderControls");
    for (auto hands : {game::ControlLayout::TwoHands, game::ControlLayout::OneHand}) {
        for (float scale : {0.75f, 1.0f, 1.25f, 1.5f}) {
            layout.apply(hands, scale);
            std::vector<std::pair<std::string, platform::UiRect>> shown;
            for (const auto& child : set.children()) {
                if (!child->activeInHierarchy() || child->name() == "NosPanel") {
                    continue;
                }
                shown.emplace_back(child->name(), platform::RectPlacement::rectOf(*child));
            }
            const std::string where =
                std::string(hands == game::ControlLayout::OneHand ? "one hand" : "two hands") +
                " at " + std::to_string(scale);
            EXPECT_EQ(shown.size(), hands == game::ControlLayout::OneHand ? 9u : 10u) << where;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const platform::UiRect& a = shown[i].second;
                EXPECT_GE(a.min.x, 0) << shown[i].first << ", " << where;
                EXPECT_GE(a.min.y, 0) << shown[i].first << ", " << where;
                EXPECT_LE(a.max.x, 1920) << shown[i].first << ", " << where;
                EXPECT_LE(a.max.y, 1080) << shown[i].first << ", " << where;
                EXPECT_GE(std::min(a.size().x, a.size().y), 100 * scale)
                    << shown[i].first << " is big enough for a thumb, " << where;
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const platform::UiRect& b = shown[j].second;
                    const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x ||
                                       a.max.y <= b.min.y || b.max.y <= a.min.y;
                    EXPECT_TRUE(apart)
                        << shown[i].first << " and " << shown[j].first << ", " << where;
                }
            }
        }
    }
}

TEST_F(Bike, OneThumbRidesWithALatchedThrottleAndSteersMeanwhile) {
    GameSettings::setControlLayout(game::ControlLayout::OneHand);
    GameSettings::setUiScalePercent(125);
    r->load();
    auto& layout = r->component<game::ControlSetLayout>("Canvas/RiderControls");
    EXPECT_EQ(layout.appliedLayout(), game::ControlLayout::OneHand);
    EXPECT_EQ(layout.appliedScale(), 1.25f);
    EXPECT_FALSE(r->object(kSet + "LeftJoyStick").activeSelf()) << "no second thumb for it";
    const platform::UiRect gas = platform::RectPlacement::rectOf(r->object(kSet + "Throttle"));
    EXPECT_GT(gas.min.x, 960) << "within reach of the right thumb";

    r->press(kSet + "Throttle");
    EXPECT_EQ(bike().forwardThrottle, 1) << "a tap holds it";
    const int steer = r->touch(kSet + "SteerLeft");
    r->run(2);
    EXPECT_EQ(bike().forwardThrottle, 1);
    EXPECT_EQ(bike().steeringAmount, -1);
    r->lift(steer);
    r->press(kSet + "Throttle");
    EXPECT_EQ(bike().forwardThrottle, 0) << "the next tap lets go";

    // Back to two hands in the settings: the throttle is a plain pedal again, the stick back.
    r->press(kSet + "Throttle");
    GameSettings::setControlLayout(game::ControlLayout::TwoHands);
    r->frames(1);
    EXPECT_EQ(bike().forwardThrottle, 0) << "a latched pedal does not stay down as a plain one";
    EXPECT_TRUE(r->object(kSet + "LeftJoyStick").activeSelf());
    EXPECT_EQ(r->component<platform::GestureJoystick>(kSet + "LeftJoyStick").radius, 125);
}

TEST_F(Bike, TheLevelControllersOwnShiftReachesABikeOnlyWhereASceneAssignsIt) {
    // GameSetup.BikeShift writes the bike of its private bikeScript, which no level assigns; the
    // control set's Boost drives the shift through BikeUIControls instead.
    platform::SceneObject& o = r->e->world().createObject("LevelController");
    auto& setup = o.addComponent<game::GameSetup>();
    setup.BikeShift(true);
    EXPECT_FALSE(bike().shift);
    const platform::FieldDesc* field = setup.typeDesc().findField("bikeScript");
    ASSERT_NE(field, nullptr);
    std::string error;
    platform::SceneObject* player = &r->object("Player");
    struct Finder final : platform::ValueContext {
        platform::SceneObject* player;
        platform::SceneObject* findObject(std::string_view, std::string&) override {
            return player;
        }
    } context;
    context.player = player;
    ASSERT_TRUE(field->codec->fromText(field->address(&setup), "Player", context, error)) << error;
    setup.BikeShift(true);
    EXPECT_TRUE(bike().shift);
    setup.BikeShift(false);
    EXPECT_FALSE(bike().shift);
    r->e->world().destroy(o);
}
