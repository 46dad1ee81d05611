// The analytics manager between the screens and the mobile analytics service: the backlog kept
// until the readiness check passes, the order of delivery around that moment, screen-change
// reports, the verbose switch, a failed check, and the one manager of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "menus/LevelSelection.h"
#include "platform/core/Log.h"
#include "services/AnalyticsEvent.h"
#include "services/CustomEvent.h"
#include "services/EventConstraintError.h"
#include "services/FireBaseAnalyticsManager.h"

using game::CustomEvent;
using game::FireBaseAnalyticsManager;

namespace {

// A screen-change report as a future screen would build one.
class ScreenReport : public game::AnalyticsEvent {
public:
    // isDirectApi marks the report as a screen change, which the manager sends on as a screen view
    // with these two texts instead of logging a named event.
    ScreenReport(std::string screen, std::string screenClass) {
        isDirectApi = true;
        ScreenName(std::move(screen));
        ScreenClass(std::move(screenClass));
    }
};

// A refused name throws while the event is being built, before the manager is called, so such an
// event never enters the backlog.
void submit(const std::string& name) {
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(name));
}

// Submits one event from its update, in the first frame that finds the manager ready: after
// the readiness answer, before that frame's end.
class SubmitWhenReady : public platform::Component {
public:
    // Looks again every frame until the manager is ready, and the flag keeps it to one submission.
    // The manager pointer is used unchecked, so a manager must exist before this component first
    // updates.
    void update() override {
        FireBaseAnalyticsManager* manager = FireBaseAnalyticsManager::Instance();
        if (!sent && manager->firebaseInitialized) {
            sent = true;
            submit("Late_Event");
        }
    }
    bool sent = false;
};

TEST(FireBaseAnalyticsManagerTest, EventsBeforeReadinessAreDeliveredOnceInOrderAfterLateOnes) {
    test::ServicesEngine e;
    submit("UserConsent_Screen_Opened");
    submit("UserConsent_Yes_BtnClicked");
    submit("MainMenu_Screen_Opened");

    // No manager in the scene: the first submission made a hidden one that outlives scenes.
    FireBaseAnalyticsManager* manager = FireBaseAnalyticsManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->object().hidden());
    EXPECT_EQ(manager->object().name(), "");
    EXPECT_TRUE(manager->object().keepAcrossScenes());
    EXPECT_EQ(manager->backLog.size(), 3u);
    // Added only after the submissions above have created the manager the probe depends on.
    e->world().createObject("Probe").addComponent<SubmitWhenReady>();

    // Stepping stops at the first frame that ends with the manager ready, so the next check sees
    // exactly what that frame delivered.
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    // Readiness sends the login first. The probe then finds the manager ready and its event goes
    // straight out, while the three older events wait for the replay later in that frame. A late
    // event therefore overtakes the backlog.
    const std::vector<std::string> expected = {"login", "Late_Event", "UserConsent_Screen_Opened",
                                               "UserConsent_Yes_BtnClicked",
                                               "MainMenu_Screen_Opened"};
    EXPECT_EQ(e.delivered(), expected) << "all in the frame that saw readiness";
    for (int i = 0; i < 5; ++i) {
        e->step();
    }
    EXPECT_EQ(e.delivered(), expected) << "the backlog is replayed once";
    EXPECT_TRUE(manager->backLog.empty());
    EXPECT_EQ(manager->dependencyStatus, platform::DependencyStatus::Available);

    submit("MainMenu_Exit_DLG_Opened");
    EXPECT_EQ(e.delivered().back(), "MainMenu_Exit_DLG_Opened") << "ready: at once";
}

TEST(FireBaseAnalyticsManagerTest, AScreenChangeReportSetsTheScreenAndNeverLogsAnEvent) {
    test::ServicesEngine e;
    e.load("services_manager");  // verbose lines on
    // Submitted before readiness, so this report goes through the backlog. The second one below is
    // sent directly, and both must come out in the same form.
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(
        std::make_shared<ScreenReport>("MainMenu", "Menus"));
    auto* manager = FireBaseAnalyticsManager::Instance();
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    e->step();
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(
        std::make_shared<ScreenReport>("Garage", "PlayerSelection"));

    const auto rows = e.analytics().rows("mobile");
    ASSERT_EQ(e.delivered(), (std::vector<std::string>{"login", "screen_view", "screen_view"}));
    // Row 0 is the login, so the reports are rows 1 and 2.
    EXPECT_EQ(rows[1].params, R"({"screen_name":"MainMenu","screen_class":"Menus"})");
    EXPECT_EQ(rows[2].params, R"({"screen_name":"Garage","screen_class":"PlayerSelection"})");
    EXPECT_EQ(e.analytics().currentScreen(), "Garage");
    // Verbose lines are on in this scene, so their absence means something. The ordinary event
    // submitted next proves that the line does appear for other events.
    EXPECT_TRUE(e.linesWith("Event submitted: ").empty());

    submit("PlayerSelection_Screen_Opened");
    EXPECT_EQ(e.linesWith("Event submitted: CustomEvent").size(), 1u) << "on for other events";
}

TEST(FireBaseAnalyticsManagerTest, VerboseLinesFollowIsLogEnabledErrorLinesDoNot) {
    for (bool verbose : {true, false}) {
        SCOPED_TRACE(verbose ? "IsLogEnabled" : "quiet");
        test::ServicesEngine e;
        e.load("services_manager");
        auto* manager = FireBaseAnalyticsManager::Instance();
        // Overrides the value from the scene before the first step, so that even the lines written
        // at readiness follow the chosen setting.
        manager->IsLogEnabled = verbose;
        ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
        submit("MainMenu_Screen_Opened");
        // The refused event never reaches the manager, so the count of submitted events below
        // stays at one.
        EXPECT_THROW(submit("Main Menu"), game::EventConstraintError);
        manager->ResetAnalyticsData();

        const std::size_t want = verbose ? 1 : 0;
        for (const char* line : {"Enabling data collection.", "Logging a login event.",
                                 "Event submitted: CustomEvent", "Reset analytics data."}) {
            EXPECT_EQ(e.linesWith(line).size(), want) << line;
        }
        // Expected in both rounds, because error lines do not depend on the verbose switch.
        EXPECT_EQ(e.linesWith("string has special character").size(), 1u);
    }
}

TEST(FireBaseAnalyticsManagerTest, AFailedReadinessCheckKeepsEveryEventInTheBacklog) {
    test::ServicesEngine e;
    // Must be set before the engine steps, because the answer to the readiness check is what it
    // changes.
    platform::AnalyticsService::failDependencyCheck = true;
    e.load("services_manager");
    submit("UserConsent_Screen_Opened");
    // Waits for the service's answer rather than for firebaseInitialized, which stays false after
    // a failed check.
    ASSERT_TRUE(e.stepUntil([&] { return e.analytics().dependencyStatus().has_value(); }));
    submit("MainMenu_Screen_Opened");
    for (int i = 0; i < 30; ++i) {
        e->step();
    }
    submit("MainMenu_Exit_DLG_Opened");

    auto* manager = FireBaseAnalyticsManager::Instance();
    EXPECT_EQ(e.linesWith("Could not resolve all Firebase dependencies: UnavailableOther").size(),
              1u);
    EXPECT_FALSE(manager->firebaseInitialized);
    EXPECT_EQ(manager->dependencyStatus, platform::DependencyStatus::UnavailableOther);
    // The three events were submitted before the answer, right after it and 30 frames later. None
    // was dropped or sent.
    EXPECT_EQ(manager->backLog.size(), 3u);
    EXPECT_TRUE(e.delivered().empty()) << "not even the login";
    EXPECT_TRUE(e.linesWith("Enabling data collection.").empty());
}

TEST(FireBaseAnalyticsManagerTest, OneManagerPerProcess) {
    test::ServicesEngine e;
    e.load("services_manager");
    auto* first = FireBaseAnalyticsManager::Instance();
    EXPECT_EQ(first->object().name(), "FirebaseManager") << "the scene's own is used";
    EXPECT_TRUE(first->IsLogEnabled);
    // The first manager finishes its check before the scene is loaded again, so any second check
    // would show up in the counts below.
    ASSERT_TRUE(e.stepUntil([&] { return first->firebaseInitialized; }));

    // The same scene again: its manager meets the survivor and removes its own object before
    // it starts, so it never asks for a second readiness check.
    e.load("services_manager");
    EXPECT_EQ(e.linesWith("SERVICES: a second FireBaseAnalyticsManager").size(), 1u);
    for (int i = 0; i < 10; ++i) {
        e->step();
    }
    const auto managers = e->world().findObjectsOfType<FireBaseAnalyticsManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    // The survivor is the same object as before, not a replacement, so pointers to it stay valid
    // across the reload.
    EXPECT_EQ(managers[0], first);
    EXPECT_EQ(FireBaseAnalyticsManager::Instance(), first);
    EXPECT_EQ(e.linesWith("ANALYTICS: readiness check:").size(), 1u);
    EXPECT_EQ(e.delivered(), std::vector<std::string>{"login"});
}

TEST(FireBaseAnalyticsManagerTest, AnInactiveManagerIsNotTakenAndRemovesItselfWhenShown) {
    test::ServicesEngine e;
    platform::SceneObject& sleeping = e->world().createObject("Sleeping");
    // Switched off before the component is added, so the manager on it has not run when the first
    // event is submitted.
    sleeping.setActive(false);
    sleeping.addComponent<FireBaseAnalyticsManager>();

    submit("UserConsent_Screen_Opened");
    auto* manager = FireBaseAnalyticsManager::Instance();
    EXPECT_NE(&manager->object(), &sleeping) << "a running one was made";
    sleeping.setActive(true);
    // Waking the object brings the second manager to life, and the step gives its removal time to
    // take effect.
    e->step();
    EXPECT_EQ(e->world().findObjectsOfType<FireBaseAnalyticsManager>(true).size(), 1u);
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    // The event kept by the running manager is unaffected by the other one's removal.
    EXPECT_EQ(e.delivered(), (std::vector<std::string>{"login", "UserConsent_Screen_Opened"}));
}

TEST(FireBaseAnalyticsManagerTest, ADeactivatedManagerReplaysItsBacklogWhenActiveAgain) {
    test::ServicesEngine e;
    submit("UserConsent_Screen_Opened");
    auto* manager = FireBaseAnalyticsManager::Instance();
    e->step();  // the readiness check is asked for
    // Only the manager's own waiting stops here. The check already under way still completes and
    // sets firebaseInitialized while the object is inactive.
    manager->object().setActive(false);
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    e->step();
    // The extra frame above shows that readiness alone does not empty the backlog while the
    // manager is inactive.
    EXPECT_EQ(manager->backLog.size(), 1u) << "its wait ended with the deactivation";
    manager->object().setActive(true);
    // No step lies between the activation and this check, so the replay has to happen within
    // setActive itself.
    EXPECT_EQ(e.delivered(), (std::vector<std::string>{"login", "UserConsent_Screen_Opened"}));
}

TEST(FireBaseAnalyticsManagerTest, WithoutAnEngineTheEventIsDroppedWithALine) {
    // Remembers how far the log has got, so that the same text from an earlier test cannot satisfy
    // the search.
    const std::size_t start = platform::Log::capturedTotal();
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<ScreenReport>("A", "B"));
    EXPECT_TRUE(platform::Log::contains(
        "Could not find an instance of FirebaseManager please ensure you have added the firebase "
        "manager singleton to a gameobject in the scene",
        start));
}

TEST(FireBaseAnalyticsManagerTest, TheListenerSubmitsTheTextsOfItsBindings) {
    // The level is static and outlasts the engine, so it is put back at the end for the tests that
    // follow.
    const int savedLevel = game::LevelSelection::LevelSelect;
    game::LevelSelection::LevelSelect = 7;
    {
        test::ServicesEngine e;
        e.load("services_manager");
        platform::SceneObject* listener = e->world().find("Listener");
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(e->sendMessage(*listener, "FbString", std::string("Shop_Opened")), 1);
        // The gameplay binding puts the current level in front of its text: with level 7, "_Retry"
        // becomes "Level_7_Retry".
        EXPECT_EQ(e->sendMessage(*listener, "FbStringGameplay", std::string("_Retry")), 1);
        auto* manager = FireBaseAnalyticsManager::Instance();
        ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
        EXPECT_EQ(e.delivered(),
                  (std::vector<std::string>{"login", "Shop_Opened", "Level_7_Retry"}));
        const auto lines = e.eventLogLines();
        // Two lines for three deliveries: the login is sent by the manager itself and leaves no
        // line in the event log.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[1].ends_with("]CustomEvent - Level_7_Retry")) << lines[1];
    }
    game::LevelSelection::LevelSelect = savedLevel;
}

}  // namespace
