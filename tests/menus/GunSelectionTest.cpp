// The gun selection on its real scene: touches travel as a ray from the screen through the
// camera into the guns' colliders, as on a phone; guns 4 and 5 are bought with coins.
#include "menus/GunSelection.h"
#include "menus/SelectionFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

using platform::Key;

namespace {

// Each test writes its prefs, opens the scene and then acts at the point where the camera draws an
// object, so it passes only while the scene's placement, camera and colliders agree. The results
// are read back from the prefs, from which objects are active and from the scene index.
class GunSelectionTest : public test::SelectionFixture {
protected:
    void openScreen(int coins) {
        // The coins are stored before the scene opens, so whatever the screen reads on entry
        // already sees this amount.
        setPref("CashPref", coins);
        open("GunSelection");
    }
    /// Where an object is seen on the screen, in screen pixels from the bottom left.
    glm::vec2 seen(const std::string& path, glm::vec2 offset = {0, 0}) {
        // Both lookups are used without a null check, so path must name an object of the open
        // scene, and the point holds only as long as that object and the camera stay where they
        // are.
        auto* cam = find("UICamera")->getComponent<platform::Camera>();
        glm::vec3 p =
            cam->worldToScreenPoint(find(path)->node().position(), e->input().screenSize());
        // The third component is dropped, since a touch has only x and y.
        return glm::vec2(p) + offset;
    }
    /// A finger down and up at a screen point.
    void touchAt(glm::vec2 screen) {
        // Down and up get a frame each, so the screen sees the finger both ways. The shared id 7
        // makes the two events one touch.
        e->input().queueTouch(7, platform::TouchPhase::Began, screen);
        e->step();
        e->input().queueTouch(7, platform::TouchPhase::Ended, screen);
        e->step();
    }
    void touch(const std::string& path) { touchAt(seen(path)); }
    bool spriteShown(const std::string& path) {
        auto* r = find(path)->getComponent<platform::MeshRenderer>();
        // A missing renderer gives the same answer as one that is switched off. touchable treats a
        // missing collider the same way.
        return r != nullptr && r->isActiveAndEnabled();
    }
    bool touchable(const std::string& path) {
        auto* c = find(path)->getComponent<platform::BoxCollider>();
        return c != nullptr && c->isActiveAndEnabled();
    }
};

TEST_F(GunSelectionTest, TouchingAFreeGunStoresItsIndexAndShowsTheLoadingScreen) {
    // The scene is opened anew for each gun, which also takes away the loading screen that the
    // previous touch brought up.
    for (int gun = 1; gun <= 3; ++gun) {
        openScreen(0);
        // None of these guns stores 9, so a touch that writes nothing cannot pass. Gun 1 has to
        // turn it into 0.
        setPref("TankSelected", 9);
        EXPECT_FALSE(active("Canvas/Loading"));
        touch("Guns/Gun" + std::to_string(gun));
        EXPECT_EQ(pref("TankSelected"), gun - 1) << "gun " << gun;
        EXPECT_TRUE(active("Canvas/Loading"));
        EXPECT_EQ(sceneIndex(), 5) << "the screen itself loads no scene";
    }
    // Only the last opening runs on to the end of its loading screen. The earlier two were
    // replaced by the next pass of the loop.
    e->runFor(1.1);
    EXPECT_EQ(sceneIndex(), 4) << "the loading screen leads back to the levels";
    EXPECT_EQ(played("button"), 3) << "each touch sounds";
}

TEST_F(GunSelectionTest, WithFewCoinsGunsFourAndFiveStayLockedAndUntouchable) {
    // One coin short of the 100 that gun 4 costs, and so short of the 300 for gun 5 as well.
    openScreen(99);
    frames(2);
    for (const char* gun : {"Guns/Gun4", "Guns/Gun5"}) {
        EXPECT_TRUE(spriteShown(gun)) << gun << ": its locked cover stays";
        EXPECT_FALSE(touchable(gun)) << gun;
    }
    EXPECT_FALSE(active("Offers/buyGun4"));
    EXPECT_FALSE(active("Offers/buyGun5"));
    // Gun 4 would store 3, so a 0 that stays shows that the touch did not reach it.
    setPref("TankSelected", 0);
    touch("Guns/Gun4");
    EXPECT_EQ(pref("TankSelected"), 0) << "the ray passes a gun that is not bought";
    EXPECT_FALSE(active("Canvas/Loading"));
    EXPECT_EQ(played("button"), 1) << "a touch that hits nothing still sounds";
}

TEST_F(GunSelectionTest, BuyObjectsShowAtTheirPricesAndStayShownWhenCoinsFall) {
    // 350 covers either price, 100 or 300, but not their sum of 400, so the second purchase
    // happens without enough coins.
    openScreen(350);
    e->step();
    EXPECT_TRUE(active("Offers/buyGun4"));
    EXPECT_TRUE(active("Offers/buyGun5"));
    EXPECT_FALSE(spriteShown("Guns/Gun4"));
    EXPECT_FALSE(spriteShown("Guns/Gun5"));

    // 350 - 300 leaves 50, which is below the 100 for gun 4 while its buy object is still shown.
    touch("Offers/buyGun5");
    EXPECT_EQ(pref("Gun5"), 1);
    EXPECT_EQ(pref("CashPref"), 50);
    EXPECT_FALSE(active("Offers/buyGun5")) << "hidden once bought";
    EXPECT_TRUE(touchable("Guns/Gun5"));
    EXPECT_TRUE(active("Offers/buyGun4")) << "not hidden again below its price";

    // 50 - 100 gives -50: the stored coins may go negative here.
    touch("Offers/buyGun4");
    EXPECT_EQ(pref("Gun4"), 1);
    EXPECT_EQ(pref("CashPref"), -50) << "the buy object checks nothing";
    EXPECT_FALSE(active("Offers/buyGun4"));
    EXPECT_TRUE(touchable("Guns/Gun4"));

    // The stored index is one less than the gun's number: 3 for gun 4, then 4 for gun 5.
    touch("Guns/Gun4");
    EXPECT_EQ(pref("TankSelected"), 3);
    touch("Guns/Gun5");
    EXPECT_EQ(pref("TankSelected"), 4);
}

TEST_F(GunSelectionTest, BoughtGunsAreTouchableOnLaterVisits) {
    // Both purchases are stored before the scene opens. With 5000 coins either offer could be
    // afforded, so only these two values can keep the buy objects hidden.
    setPref("Gun4", 1);
    setPref("Gun5", 1);
    openScreen(5000);
    EXPECT_FALSE(active("Offers/buyGun4"));
    EXPECT_FALSE(active("Offers/buyGun5"));
    touch("Guns/Gun5");
    EXPECT_EQ(pref("TankSelected"), 4);
    EXPECT_EQ(pref("CashPref"), 5000);
    EXPECT_TRUE(active("Equipped")) << "the badge follows the stored choice";
    EXPECT_NEAR(find("Equipped")->node().position().x, find("Guns/Gun5")->node().position().x,
                1e-4);
}

TEST_F(GunSelectionTest, TheBackObjectLoadsTheSceneBeforeAndTheDesktopBackKeyDoesNot) {
    openScreen(0);
    key(Key::Back);
    EXPECT_EQ(sceneIndex(), 5) << "the Back key leaves for \"main\" only on a phone";
    touch("Back");
    EXPECT_EQ(sceneIndex(), 4) << "the back object: build index - 1";
    // The touch has already left for scene 4, so the screen must be opened again before the second
    // way back is tried.
    open("GunSelection");
    press("Canvas/Back");
    EXPECT_EQ(sceneIndex(), 4) << "a press where the back object is seen is a touch on it";
}

TEST_F(GunSelectionTest, TheMouseButtonTouchesLikeAFinger) {
    openScreen(0);
    // The point is taken once, before the button goes down, so press and release land on the same
    // spot.
    glm::vec2 at = seen("Guns/Gun3");
    e->input().queuePointer(at, true);
    e->step();
    e->input().queuePointer(at, false);
    e->step();
    EXPECT_EQ(pref("TankSelected"), 2);
    // Off every card, the ray finds nothing.
    setPref("TankSelected", 7);
    // 7 is the index of no gun, so any hit would change it.
    touchAt({960, 1040});
    EXPECT_EQ(pref("TankSelected"), 7);
}

TEST_F(GunSelectionTest, KeysMoveAFocusAndEnterTouchesWhatItIsOn) {
    // 150 coins show the buy object of gun 4 but not that of gun 5, so the focus order is Gun1,
    // Gun2, Gun3, Gun4, buyGun4, Gun5, Back.
    openScreen(150);
    EXPECT_FALSE(active("Focus"));
    key(Key::Right);  // the first key shows the focus, on the first gun
    EXPECT_TRUE(active("Focus"));
    EXPECT_NEAR(find("Focus")->node().position().x, find("Guns/Gun1")->node().position().x, 1e-4);
    key(Key::Right);
    // The second Right has moved from Gun1 to Gun2, so Space, which acts like Enter, stores 1.
    key(Key::Space);
    EXPECT_EQ(pref("TankSelected"), 1);
    key(Key::Right);
    key(Key::Right);  // Gun4: locked, so Enter reaches nothing through it
    key(Key::Enter);
    // Gun 2's index is still stored. A touch that got through to gun 4 would have made it 3.
    EXPECT_EQ(pref("TankSelected"), 1);
    key(Key::Right);  // its buy object, shown at 150 coins
    key(Key::Enter);
    EXPECT_EQ(pref("Gun4"), 1);
    EXPECT_EQ(pref("CashPref"), 50);
    key(Key::Right);  // buyGun4 is gone: on to Gun5, then past the hidden buyGun5 to the back
    key(Key::Right);
    key(Key::Enter);
    EXPECT_EQ(sceneIndex(), 4);
}

}  // namespace
