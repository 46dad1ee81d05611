// The game's two small ad-side components: the remove-ads button's check and the pop-up that
// asks for an interstitial whenever it is shown.
#include <gtest/gtest.h>

#include <vector>

#include "helpers/TestEngine.h"
#include "platform/ads/AdService.h"
#include "platform/ads/AdTypes.h"
#include "platform/store/Prefs.h"
#include "services/ServiceTypes.h"

using platform::AdService;

namespace {

class AdComponentsTest : public ::testing::Test {
protected:
    // The types must be registered before a scene or a registry lookup names them. Settings and
    // requests are static in AdService and outlast each engine, so they are reset here to keep the
    // tests apart.
    void SetUp() override {
        platform::registerAdTypes();
        game::registerServiceTypes();
        AdService::resetSettings();
        AdService::clearRequests();
    }
    void TearDown() override { AdService::clearRequests(); }

    // Keeps the order of the requests and drops other kinds, so the result can be compared as a
    // whole.
    static std::vector<int> interstitials() {
        std::vector<int> out;
        for (const auto& r : AdService::requests()) {
            if (r.kind == "interstitial") {
                out.push_back(r.placement);
            }
        }
        return out;
    }
};

TEST_F(AdComponentsTest, TheRemoveAdsButtonHidesOnlyOnceAdsAreRemoved) {
    struct Case {
        int removeAds;
        bool buttonShown;
    };
    // Only the value 1 counts as removed. The 2 shows that the check is not simply for a non-zero
    // value.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.removeAds);
        test::TestEngine e;
        // Written before the scene loads, so the value is in place when the panel starts.
        e->prefs().setInt("RemoveAds", c.removeAds);
        e.load("services_ads");
        platform::SceneObject* button = e->world().findPath("Panel/RemoveAdsBtn");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->activeSelf()) << "looked at when the panel starts, not before";
        e->step();
        EXPECT_EQ(button->activeSelf(), c.buttonShown);
        EXPECT_TRUE(e->world().findPath("Panel/Other")->activeSelf());
    }
}

TEST_F(AdComponentsTest, APanelWithoutTheButtonSaysSoAndGoesOn) {
    test::TestEngine e;
    e->prefs().setInt("RemoveAds", 1);
    // The component is looked up by its registered name, and the result is dereferenced directly,
    // so this relies on the registration in SetUp.
    e->world().createObject("Bare").addComponent(
        *platform::TypeRegistry::instance().find("RemoveAdsCheck"));
    e->step();
    EXPECT_TRUE(e.logged("ADS: RemoveAdsCheck on \"Bare\" has no child \"RemoveAdsBtn\""));
}

TEST_F(AdComponentsTest, ThePopupAsksForPlacement2EachTimeItIsShown) {
    test::TestEngine e;
    e.load("services_ads");
    platform::SceneObject* popup = e->world().findPath("Popup");
    ASSERT_NE(popup, nullptr);
    e->step();
    EXPECT_TRUE(interstitials().empty()) << "hidden in the scene: no request";
    for (int shown = 1; shown <= 3; ++shown) {
        popup->setActive(true);
        e->step();
        popup->setActive(false);
        e->step();
        // Builds a list of as many 2s as there were showings: after the third it is {2, 2, 2}.
        // Hiding the pop-up must add nothing.
        EXPECT_EQ(interstitials(), std::vector<int>(shown, 2));
    }
}

TEST_F(AdComponentsTest, ThePopupWithoutAnAdObjectAsksForNothing) {
    test::TestEngine e;
    // The object gets the listener alone, with nothing beside it that stands for an ad.
    e->world().createObject("Popup").addComponent(
        *platform::TypeRegistry::instance().find("adslistener"));
    e->step();
    EXPECT_TRUE(AdService::requests().empty());
}

}  // namespace
