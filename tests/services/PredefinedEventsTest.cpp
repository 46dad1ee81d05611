// The ready-made analytics events: each goes to the service under the service's own name with
// its parameters in their order; the level start reports the level as a screen when it is
// built; a screen report reaches set-current-screen only.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ServicesTestSupport.h"
#include "services/EventAppOpen.h"
#include "services/EventEarnVirtualCurrency.h"
#include "services/EventLevelEnd.h"
#include "services/EventLevelStart.h"
#include "services/EventLevelUp.h"
#include "services/EventLogin.h"
#include "services/EventPostScore.h"
#include "services/EventSpendVirtualCurrency.h"
#include "services/EventTutorialBegin.h"
#include "services/EventTutorialComplete.h"
#include "services/EventUnlockAchievement.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/MenuChangeOrSceneEvent.h"
#include "services/OnAdAnalyticsEvent.h"

using namespace game;

namespace {

// A manager that is ready, so events reach the service at once.
FireBaseAnalyticsManager& readyManager(test::ServicesEngine& e) {
    // Loads the manager's scene and runs frames until the manager reports itself ready, then one
    // frame more. The check is an EXPECT because an ASSERT can only be used in a function that
    // returns void. A timeout therefore marks the test as failed but still carries on to the
    // return.
    e.load("services_manager");
    auto* manager = FireBaseAnalyticsManager::Instance();
    EXPECT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    e->step();
    return *manager;
}

TEST(PredefinedEvents, EachIsSentUnderTheServiceNameWithItsParametersInOrder) {
    struct Case {
        // A factory and not a finished event, so that the event is built only after the case's own
        // engine and manager are up. That matters because building an event can already reach the
        // manager, as `EventLevelStart` does.
        std::function<std::shared_ptr<AnalyticsEvent>()> make;
        const char* name;
        const char* params;
    };
    // The parameters are compared as text, so their order counts as much as their values. It need
    // not be the order of the constructor: `EventLevelUp(4, "Rider1")` must give the character
    // first and the level second. Numbers stay unquoted, while the level name "5" is a string.
    const Case cases[] = {
        {[] { return std::make_shared<EventLevelEnd>("5", 1); }, "level_end",
         R"({"level_name":"5","success":1})"},
        {[] { return std::make_shared<EventPostScore>(1200, 7, "Rider2"); }, "post_score",
         R"({"score":1200,"level":7,"character":"Rider2"})"},
        {[] { return std::make_shared<EventEarnVirtualCurrency>("coins", 250); },
         "earn_virtual_currency", R"({"virtual_currency_name":"coins","value":250})"},
        {[] { return std::make_shared<EventSpendVirtualCurrency>("NoAds", "coins", 8000); },
         "spend_virtual_currency",
         R"({"item_name":"NoAds","virtual_currency_name":"coins","value":8000})"},
        {[] { return std::make_shared<EventLevelUp>(4, "Rider1"); }, "level_up",
         R"({"character":"Rider1","level":4})"},
        {[] { return std::make_shared<EventUnlockAchievement>("all_missions"); },
         "unlock_achievement", R"({"achievement_id":"all_missions"})"},
        {[] { return std::make_shared<EventAppOpen>(); }, "app_open", "{}"},
        {[] { return std::make_shared<EventLogin>(); }, "login", "{}"},
        {[] { return std::make_shared<EventTutorialBegin>(); }, "tutorial_begin", "{}"},
        {[] { return std::make_shared<EventTutorialComplete>(); }, "tutorial_complete", "{}"},
        {[] {
             return std::make_shared<OnAdAnalyticsEvent>(
                 AdKind::Rewarded, AdPlacementScene::OnPause, AdOutcome::Watched);
         },
         "ConsoliAdAnalyticsEvent",
         R"({"ConsoliAdType":"Rewarded","ConsoliSceneIdentifier":"OnPause","ConsoliAdEventType":"Watched"})"},
        {[] {
             return std::make_shared<OnAdAnalyticsEvent>(
                 AdKind::Interstitial, AdPlacementScene::AppExit, AdOutcome::Clicked);
         },
         "ConsoliAdAnalyticsEvent",
         R"({"ConsoliAdType":"Interstitial","ConsoliSceneIdentifier":"AppExit","ConsoliAdEventType":"Clicked"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own engine, so no rows carry over from the case before.
        test::ServicesEngine e;
        readyManager(e);
        // Counted after the manager is ready, so whatever the service has received by then does
        // not disturb the comparison.
        const std::size_t before = e.analytics().rows("mobile").size();
        // No frame runs between this and reading the rows, so a ready manager has to pass the
        // event on within the call.
        FireBaseAnalyticsManager::SubmitAnalyticsEvent(c.make());
        const auto rows = e.analytics().rows("mobile");
        // Exactly one row per event. The ASSERT also guards `back()` below, and a failure here
        // ends the whole test, leaving the later cases unrun.
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.back().name, c.name);
        EXPECT_EQ(rows.back().params, c.params);
    }
}

TEST(PredefinedEvents, BuildingALevelStartReportsTheLevelAsAScreenAtOnce) {
    test::ServicesEngine e;
    readyManager(e);
    const std::size_t before = e.analytics().rows("mobile").size();
    // Nothing is submitted here; the constructor alone causes the screen report checked below,
    // with the level name "5" as the screen name.
    auto start = std::make_shared<EventLevelStart>("5");
    auto rows = e.analytics().rows("mobile");
    ASSERT_EQ(rows.size(), before + 1) << "only the screen report, not the level start";
    EXPECT_EQ(rows.back().name, "screen_view");
    EXPECT_EQ(rows.back().params, R"({"screen_name":"5","screen_class":"Gameplay"})");
    EXPECT_EQ(e.analytics().currentScreen(), "5");
    // The event keeps its own name, separate from the screen report that its constructor sent.
    EXPECT_EQ(start->OfficialAnalyticsEventName, "level_start");

    FireBaseAnalyticsManager::SubmitAnalyticsEvent(start);
    // `rows` is a copy from before the submission, so it has to be fetched again.
    rows = e.analytics().rows("mobile");
    EXPECT_EQ(rows.back().name, "level_start") << "once the caller submits it";
    EXPECT_EQ(rows.back().params, R"({"level_name":"5"})");
}

TEST(PredefinedEvents, AScreenReportNeverReachesLogEvent) {
    test::ServicesEngine e;
    readyManager(e);
    auto report = std::make_shared<MenuChangeOrSceneEvent>("MainMenu", "Menus");
    // With the name and the parameters both empty, this flag is what tells the report apart from
    // an ordinary event.
    EXPECT_TRUE(report->IsDirectScreenChangeEvent());
    EXPECT_TRUE(report->OfficialAnalyticsEventName.empty());
    EXPECT_TRUE(report->Parameters.empty());
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(report);
    const auto rows = e.analytics().rows("mobile");
    EXPECT_EQ(rows.back().name, "screen_view");
    EXPECT_EQ(e.analytics().currentScreen(), "MainMenu");
    // Looks at all rows and not just the last, since a nameless event could have gone in ahead of
    // the screen report.
    for (const auto& row : rows) {
        EXPECT_NE(row.name, "") << "no nameless log-event";
    }
}

TEST(PredefinedEvents, BeforeReadinessTheScreenReportOfALevelStartWaitsInTheBacklog) {
    test::ServicesEngine e;
    e.load("services_manager");
    auto* manager = FireBaseAnalyticsManager::Instance();
    // No frame has run since the load, so the manager is not ready yet. The level start itself is
    // never submitted, which makes the single backlog entry its screen report.
    EventLevelStart start("3");
    EXPECT_EQ(manager->backLog.size(), 1u);
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    // One frame after readiness is enough for the backlog to go out, and the waiting report then
    // sets the current screen to "3".
    e->step();
    EXPECT_EQ(e.analytics().currentScreen(), "3");
}

}  // namespace
