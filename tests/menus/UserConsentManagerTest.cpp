// The consent question on the first launch and the stored answer on later ones, on the real
// consent scene; the same component in the main menu; the privacy-policy panel.
#include "menus/MenuFixture.h"
#include "menus/PrivacyPolicyHandler.h"

using test::MenuFixture;

namespace {

using ConsentTest = MenuFixture;

// Both answers go through the same steps in one test, so what the first pass leaves behind has to
// be cleared or allowed for in the second.
TEST_F(ConsentTest, FirstLaunchAsksAndAnAnswerMovesOnHalfASecondLater) {
    struct Case {
        const char* button;
        int stored;
        const char* event;
        const char* line;
    };
    for (const Case& c : {Case{"Yes", 1, "UserConsent_Yes_BtnClicked", "User consent: true"},
                          Case{"No", 0, "UserConsent_No_BtnClicked", "User consent: false"}}) {
        SCOPED_TRACE(c.button);
        // The first pass stores an answer. Without deleting both keys the second pass would count
        // as a later launch and show no question.
        e->prefs().deleteKey("TermsShown");
        e->prefs().deleteKey("userConsent");
        platform::AdService::clearRequests();
        // Events add up over the passes, so the opening is counted against this start. Each
        // answer's own event occurs in one pass only and can be compared with 1.
        const int opened = eventCount("UserConsent_Screen_Opened");
        go("0");
        EXPECT_EQ(eventCount("UserConsent_Screen_Opened"), opened + 1);
        EXPECT_TRUE(active("Canvas/Terms"));
        // Longer than the two seconds after which a launch with a stored answer moves on by
        // itself.
        e->runFor(5);
        EXPECT_EQ(e->scenes().currentBuildIndex(), 0) << "nothing happens until an answer";
        EXPECT_TRUE(adCalls("initialize").empty());

        press(std::string("Canvas/Terms/Panel/") + c.button);
        EXPECT_EQ(pref("userConsent"), c.stored);
        EXPECT_EQ(pref("TermsShown"), 1);
        EXPECT_TRUE(e.logged(c.line));
        EXPECT_EQ(eventCount(c.event), 1);
        EXPECT_FALSE(active("Canvas/Terms"));
        ASSERT_EQ(adCalls("initialize").size(), 1u);
        EXPECT_EQ(platform::AdService::find()->consent(), c.stored == 1);
        // 0.4 s and then 0.2 s more put the half second between two checks, with a tenth to spare
        // on either side.
        e->runFor(0.4);
        EXPECT_EQ(e->scenes().currentBuildIndex(), 0);
        e->runFor(0.2);
        EXPECT_EQ(e->scenes().currentBuildIndex(), 1) << "the main menu";
    }
}

TEST_F(ConsentTest, LaterLaunchesHandTheStoredAnswerOverAndMoveOnAfterTwoSeconds) {
    // A stored refusal must skip the question just as consent does: TermsShown decides whether to
    // ask, userConsent only what the ads are told.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        setPref("TermsShown", 1);
        setPref("userConsent", stored);
        platform::AdService::clearRequests();
        go("0");
        EXPECT_FALSE(active("Canvas/Terms")) << "no question";
        ASSERT_EQ(adCalls("initialize").size(), 1u);
        EXPECT_EQ(platform::AdService::find()->consent(), stored == 1);
        // The two checks stand at 1.9 s and 2.1 s, around the two-second wait.
        e->runFor(1.9);
        EXPECT_EQ(e->scenes().currentBuildIndex(), 0);
        e->runFor(0.2);
        EXPECT_EQ(e->scenes().currentBuildIndex(), 1);
    }
}

TEST_F(ConsentTest, InTheMainMenuItShowsThePrivacyButtonAndAnAnswerStaysThere) {
    // Both are set before the scene is loaded, so that it starts as it would for a player who has
    // already answered.
    setPref("TermsShown", 1);
    setPref("userConsent", 1);
    go("1");
    EXPECT_EQ(eventCount("UserConsent_Screen_Opened"), 1) << "submitted in every scene";
    EXPECT_TRUE(active("Canvas/Links/AdChoicesGroup/AdChoices"));
    press("Canvas/Links/AdChoicesGroup/AdChoices");
    press("Canvas/AdChoice/Panel/No");
    EXPECT_EQ(pref("userConsent"), 0);
    EXPECT_EQ(pref("TermsShown"), 1);
    EXPECT_FALSE(platform::AdService::find()->consent()) << "the ads are initialised again";
    // Twice the half second after which an answer in the first scene would have changed the scene.
    e->runFor(1);
    EXPECT_EQ(scene(), "main") << "no scene change outside the first scene";
}

// The policy takes two presses: the button brings up the link, and the link opens the panel and
// hides both itself and the button.
TEST_F(ConsentTest, ThePolicyPanelOpensFromItsLinkAndGoesTwoSecondsAfterClosing) {
    go("0");
    press("Canvas/Terms/Panel/PolicyButton");
    EXPECT_TRUE(active("Canvas/Terms/Panel/PolicyLink"));
    press("Canvas/Terms/Panel/PolicyLink");
    EXPECT_TRUE(active("Canvas/Policy"));
    EXPECT_FALSE(active("Canvas/Terms/Panel/PolicyLink"));
    EXPECT_FALSE(active("Canvas/Terms/Panel/PolicyButton"));
    EXPECT_TRUE(game::PrivacyPolicyHandler::isPanelActive);
    press("Canvas/Policy/Panel/Close");
    EXPECT_TRUE(active("Canvas/Terms/Panel/PolicyButton")) << "the button comes back at once";
    // The flag follows the panel, not the press: it stays true for the two seconds in which the
    // closed panel is still there.
    EXPECT_TRUE(game::PrivacyPolicyHandler::isPanelActive);
    e->runFor(1.9);
    EXPECT_TRUE(active("Canvas/Policy"));
    e->runFor(0.2);
    EXPECT_FALSE(game::PrivacyPolicyHandler::isPanelActive);
    EXPECT_FALSE(active("Canvas/Policy"));
}

}  // namespace
