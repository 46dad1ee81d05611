// Building a free-named analytics event: the naming rules of the analytics service, the
// event-log line each accepted event leaves, and the two ways construction fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "services/CustomEvent.h"
#include "services/EventConstraintError.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/Logger.h"

using game::CustomEvent;
using game::EventConstraintError;

namespace {

// These texts are matched against the log as they stand, so their wording and spacing must stay in
// step with what the check writes.
const std::string kTooLong = "string is too large, Firebase doesnt handle event names this long";
const std::string kSpecial =
    "string has special character, Firebase event names only support alphanumeric , No special "
    "characters or Spaces allowed in event names except Underscore.";

// U+20000, a CJK ideograph (a letter) outside the basic plane: two UTF-16 units.
const std::string kOutsideBmp = "\xF0\xA0\x80\x80";

struct NameCase {
    const char* what;
    std::string name;
    // Empty: accepted; otherwise the error line the check writes.
    std::string error;
};

// The length limit is 40 UTF-16 units and is tested before the characters. 38 letters plus a
// surrogate pair make 40 units, so that name passes the length and fails on its characters. 39
// plus the pair make 41 and fail on length, although they are only 40 characters. Letters and
// decimal digits of any script pass, while other numbers and combining marks do not.
std::vector<NameCase> nameCases() {
    return {
        {"40 letters and underscores", std::string(20, 'a') + std::string(20, '_'), ""},
        {"41 letters", std::string(41, 'a'), kTooLong},
        {"a letter outside the basic plane is two surrogate units, neither a letter",
         std::string(38, 'a') + kOutsideBmp, kSpecial},
        {"a surrogate pair alone", kOutsideBmp, kSpecial},
        {"40 characters but 41 UTF-16 units", std::string(39, 'a') + kOutsideBmp, kTooLong},
        {"too long is reported before a space", std::string(40, 'a') + " ", kTooLong},
        {"a space", "Level Start", kSpecial},
        {"a hyphen", "Level-Start", kSpecial},
        {"a dot", "Level.1", kSpecial},
        {"accented letters beside ASCII, digits, underscores", "Caf\u00e9_Ni\u00f1o_2_\u00c5r", ""},
        {"Arabic-Indic and Devanagari digits", "Level_\u0663_\u096a", ""},
        {"Greek and Cyrillic letters", "\u03a9\u043c\u0435\u0433\u0430", ""},
        {"a vulgar fraction is a number, not a digit", "Level_\u00bd", kSpecial},
        {"a Roman numeral is a letter number, not a letter", "Mission_\u216b", kSpecial},
        {"a combining accent is a mark, not a letter", "Cafe\u0301", kSpecial},
        {"broken UTF-8", "Level\xff", kSpecial},
        {"the empty name", "", ""},
    };
}

TEST(CustomEventTest, NamesAreCheckedAgainstTheServiceRules) {
    for (const NameCase& c : nameCases()) {
        SCOPED_TRACE(c.what);
        // A new engine for each case, so the counts of log lines below belong to one name only.
        test::ServicesEngine e;
        std::shared_ptr<CustomEvent> event;
        std::string thrown;
        // Only the constraint error is caught. Any other exception escapes and fails the test.
        try {
            event = std::make_shared<CustomEvent>(c.name);
        } catch (const EventConstraintError& error) {
            thrown = error.what();
        }
        if (c.error.empty()) {
            ASSERT_TRUE(event);
            EXPECT_EQ(event->OfficialAnalyticsEventName, c.name);
            EXPECT_TRUE(event->Parameters.empty());
            EXPECT_FALSE(event->IsDirectScreenChangeEvent());
            EXPECT_TRUE(e.linesWith(kTooLong).empty());
            EXPECT_TRUE(e.linesWith(kSpecial).empty());
            // Nothing was submitted here: constructing the event is what writes the line.
            EXPECT_EQ(e.eventLogLines().size(), 1u);
        } else {
            EXPECT_FALSE(event);
            EXPECT_EQ(thrown,
                      "Please Check the Debug Log for details, your Event Name doesnt meet "
                      "FIREBASE event name constraints");
            // Exactly one error line, and it is the expected one, which also settles which rule
            // was applied first.
            EXPECT_EQ(e.linesWith(c.error).size(), 1u);
            EXPECT_EQ(e.eventLogText(), "") << "a refused name leaves no event-log line";
        }
    }
}

TEST(CustomEventTest, TheEventLogLineCarriesTimeClassAndName) {
    test::ServicesEngine e;
    // Neither event is submitted, and the two lines must appear in the order of construction.
    CustomEvent named("MainMenu_Screen_Opened");
    CustomEvent empty("");

    // "[" + local date and time + "]" + class + " - " + name, no blank after the bracket.
    const std::regex line(R"(\[[^\]]*\d[^\]]*\]CustomEvent - (.*))");
    const std::vector<std::string> lines = e.eventLogLines();
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    // An assertion rather than an expectation, because the capture read next exists only after a
    // match.
    ASSERT_TRUE(std::regex_match(lines[0], m, line)) << lines[0];
    EXPECT_EQ(m[1], "MainMenu_Screen_Opened");
    ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
    // With an empty name the line still keeps its separator, including the blank at the end.
    EXPECT_TRUE(lines[1].ends_with("]CustomEvent - ")) << lines[1];
    EXPECT_TRUE(e.eventLogText().ends_with("\n"));
    // The same lines go to the debug log.
    for (const std::string& l : lines) {
        const auto seen = e.linesWith(l);
        // linesWith also returns lines that merely contain the text, so the search then asks for
        // one that is equal to it.
        EXPECT_NE(std::find(seen.begin(), seen.end(), l), seen.end()) << l;
    }
}

TEST(CustomEventTest, WithTheEventLogOffNoLineIsWrittenButTheEventIsStillSubmitted) {
    test::ServicesEngine e;
    // The switch is static, so it has to be off before the event is built, since the line is
    // written during construction.
    game::Logger::IsActivated = false;
    game::FireBaseAnalyticsManager::SubmitAnalyticsEvent(
        std::make_shared<CustomEvent>("GamePlay_Level_3_Started"));
    // The event waits in the backlog until the readiness check has passed, so the engine must be
    // stepped before it can arrive.
    ASSERT_TRUE(e.stepUntil([&] {
        const auto names = e.delivered();
        return std::find(names.begin(), names.end(), "GamePlay_Level_3_Started") != names.end();
    }));
    EXPECT_FALSE(std::filesystem::exists(e.e.dataDir() / "EventLog.txt"));
    EXPECT_TRUE(e.linesWith("CustomEvent - ").empty());
}

TEST(CustomEventTest, AnUnwritableEventLogFailsConstructionAndNothingIsSubmitted) {
    test::ServicesEngine e;
    e.load("services_manager");
    // A folder where the file should be: no one, root included, can append to it.
    std::filesystem::create_directory(e.e.dataDir() / "EventLog.txt");

    // The name itself is valid, so the failure comes from the log file alone, yet it is reported
    // with the same exception type as a bad name.
    EXPECT_THROW(CustomEvent("LevelSelection_Screen_Opened"), EventConstraintError);
    EXPECT_FALSE(e.linesWith("EVENTLOG: cannot open").empty());

    // Built by a control's binding, the step ends and the frame goes on.
    platform::SceneObject* listener = e->world().find("Listener");
    ASSERT_NE(listener, nullptr);
    // The message still counts as received by one component. The exception from building the event
    // does not reach this caller but ends up as the log line checked next.
    EXPECT_EQ(e->sendMessage(*listener, "FbString", std::string("MainMenu_Screen_Opened")), 1);
    EXPECT_FALSE(e.linesWith("failed: Please Check the Debug Log for details").empty());

    auto* manager = e->world().findObjectOfType<game::FireBaseAnalyticsManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(e.stepUntil([&] { return manager->firebaseInitialized; }));
    // One more frame after readiness, so that a wrongly queued event would have been replayed by
    // now.
    e->step();
    // The login alone shows that neither of the two failed events reached the manager.
    EXPECT_EQ(e.delivered(), std::vector<std::string>{"login"});
    EXPECT_TRUE(manager->backLog.empty());
    EXPECT_TRUE(std::filesystem::is_directory(e.e.dataDir() / "EventLog.txt")) << "left alone";
}

}  // namespace
