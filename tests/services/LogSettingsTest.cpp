// The debug log settings: the event-log switch, the tap report, and the export and delete
// buttons of the immediate-mode pass, driven with queued touches as a finger would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/system/OpenAddress.h"
#include "platform/ui/UiModule.h"
#include "services/CustomEvent.h"
#include "services/LogSettings.h"
#include "services/Logger.h"

using game::CustomEvent;
using game::LogSettings;
using platform::TouchPhase;

namespace {

class LogSettingsTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because afterwards `module` is empty and the
    // engine owns the module. The fixed screen size matters to the whole fixture: the drag limit
    // is worked out from it, and `tapGui` flips its points with a height of 1080.
    void SetUp() override {
        auto module = std::make_unique<platform::UiModule>();
        ui = module.get();
        e->addModule(std::move(module));
        e->input().setScreenSize({1920, 1080});
        // The hook holds `this`, so it must not outlive the fixture; `TearDown` puts back the one
        // that was set before. It keeps only the last element of the command it is handed.
        previousHook = platform::setOpenAddressHook([this](const std::vector<std::string>& c) {
            opened.push_back(c.back());
            return true;
        });
    }
    void TearDown() override { platform::setOpenAddressHook(previousHook); }

    // One finger down and, a frame later, up: `from` and `to` in screen pixels (origin bottom
    // left), as Input delivers them.
    void swipe(glm::vec2 from, glm::vec2 to) {
        // Both touches are queued before any frame runs, and the two steps then give the press and
        // the release a frame each. With a single step the release could still be waiting when the
        // caller looks at the result.
        e->input().queueTouch(1, TouchPhase::Began, from);
        e->input().queueTouch(1, TouchPhase::Ended, to);
        e->step();
        e->step();
    }
    // A tap on a point of the immediate-mode pass (origin top left).
    void tapGui(glm::vec2 point) { swipe({point.x, 1080 - point.y}, {point.x, 1080 - point.y}); }

    std::size_t taps() const {
        // `linesWith` matches any line that contains the text, so the count then takes only those
        // that are exactly "Tap".
        const auto lines = e.linesWith("Tap");
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "Tap"));
    }

    // Gives the button labels in the order of the last immediate-mode pass, skipping other kinds
    // of item. The result is only as fresh as the last frame, so step after a change before
    // asking.
    std::vector<std::string> guiButtons() const {
        std::vector<std::string> out;
        for (const auto& item : ui->lastGui().items()) {
            if (item.kind == platform::GuiItemKind::Button) {
                out.push_back(item.label);
            }
        }
        return out;
    }

    test::ServicesEngine e;
    platform::UiModule* ui = nullptr;
    platform::OpenAddressHook previousHook;
    std::vector<std::string> opened;
};

TEST_F(LogSettingsTest, ATouchThatEndsWithin15PercentOfTheScreenHeightIsATap) {
    e.load("services_logsettings");
    e->step();
    auto* settings = e->world().findObjectOfType<LogSettings>();
    ASSERT_NE(settings, nullptr);
    const platform::FieldDesc* drag = settings->typeDesc().findField("_dragDistance");
    ASSERT_NE(drag, nullptr);
    // 15 percent of the height of 1080 is 162. The field is read as text through its type
    // description.
    EXPECT_EQ(drag->codec->toText(drag->address(settings)), "162");

    struct Case {
        glm::vec2 move;
        bool tap;
    };
    // The limit itself still counts as a tap: 162 passes and 163 does not, in either direction.
    // The last case moves 162 on both axes, about 229 pixels in a straight line, and is still a
    // tap, so each axis is held against the limit by itself.
    for (const Case& c : {Case{{162, 0}, true}, Case{{163, 0}, false}, Case{{0, -162}, true},
                          Case{{0, 163}, false}, Case{{-162, 162}, true}}) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        // The captured lines pile up over the cases, so each case compares with a count taken just
        // before it.
        const std::size_t before = taps();
        swipe({600, 500}, glm::vec2(600, 500) + c.move);
        EXPECT_EQ(taps(), before + (c.tap ? 1 : 0));
    }

    // Two fingers at once are not a tap.
    const std::size_t before = taps();
    // Neither finger moves, so the drag limit would let both through; only the number of fingers
    // can rule the tap out.
    e->input().queueTouch(1, TouchPhase::Began, {600, 500});
    e->input().queueTouch(2, TouchPhase::Began, {900, 500});
    e->step();
    e->input().queueTouch(1, TouchPhase::Ended, {600, 500});
    e->input().queueTouch(2, TouchPhase::Ended, {900, 500});
    e->step();
    EXPECT_EQ(taps(), before);
}

TEST_F(LogSettingsTest, DeleteThenANewEventLeavesExactlyThatLine) {
    e.load("services_logsettings");
    EXPECT_TRUE(std::filesystem::exists(e.e.dataDir() / "EventLog.txt")) << "made on creation";
    EXPECT_EQ(e.eventLogText(), "");
    CustomEvent("MainMenu_Screen_Opened");
    CustomEvent("MainMenu_Exit_DLG_Opened");
    e->step();  // the buttons are drawn
    EXPECT_EQ(guiButtons(), (std::vector<std::string>{"export logfile", "Delete"}));
    // Two lines must be there before the tap, or the empty file after it would prove nothing.
    ASSERT_EQ(e.eventLogLines().size(), 2u);

    tapGui({50, 150});  // "Delete", below "export logfile"
    // After "Delete" the file is there again but empty, so the next event starts a fresh log.
    EXPECT_TRUE(std::filesystem::exists(e.e.dataDir() / "EventLog.txt"));
    EXPECT_EQ(e.eventLogText(), "");
    CustomEvent("PlayerSelection_Screen_Opened");
    const auto lines = e.eventLogLines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the end is compared, since the part up to the bracket is not fixed by the test.
    EXPECT_TRUE(lines[0].ends_with("]CustomEvent - PlayerSelection_Screen_Opened")) << lines[0];
    EXPECT_TRUE(opened.empty());
}

TEST_F(LogSettingsTest, ExportAsksThePlatformToOpenTheFilePathWhichItRefuses) {
    e.load("services_logsettings");
    e->step();
    tapGui({50, 50});
    const std::string path = (e.e.dataDir() / "EventLog.txt").string();
    // The hook is never reached: the refusal comes before it and shows up as a log line that names
    // the path.
    EXPECT_TRUE(opened.empty()) << "not a web address: nothing is started";
    const auto refused = e.linesWith("SYSTEM: refused to open");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find(path), std::string::npos) << refused[0];
}

TEST_F(LogSettingsTest, SwitchedOffThereAreNoButtonsAndNoEventLogLines) {
    e.load("services_logsettings_off");
    // The engine's constructor turns the switch on, so finding it off here is the work of the
    // loaded scene.
    EXPECT_FALSE(game::Logger::IsActivated);
    e->step();
    EXPECT_TRUE(guiButtons().empty());
    CustomEvent("MainMenu_Screen_Opened");
    EXPECT_EQ(e.eventLogText(), "");
    EXPECT_TRUE(e.linesWith("CustomEvent - ").empty());
}

TEST_F(LogSettingsTest, DeleteLeavesAFolderInThePlaceOfTheFileAlone) {
    // The folder takes the file's name before the scene loads, so the component meets it from its
    // creation on.
    std::filesystem::create_directory(e.e.dataDir() / "EventLog.txt");
    e.load("services_logsettings");
    e->step();
    tapGui({50, 150});
    EXPECT_TRUE(std::filesystem::is_directory(e.e.dataDir() / "EventLog.txt"));
    EXPECT_EQ(e.linesWith("EVENTLOG: cannot delete").size(), 1u);
}

TEST_F(LogSettingsTest, ALaterCopyRemovesItselfButItsOwnSwitchIsTaken) {
    e.load("services_logsettings");
    // Kept from before the second load, so that the later comparison shows the same copy still in
    // the role and not a replacement.
    auto* first = LogSettings::Instance();
    e.load("services_logsettings_off");
    e->step();
    EXPECT_FALSE(game::Logger::IsActivated) << "the copy sets the switch before it goes";
    EXPECT_EQ(e->world().findObjectsOfType<LogSettings>(true).size(), 1u);
    EXPECT_EQ(LogSettings::Instance(), first);
    // The buttons stay although `Logger::IsActivated` is now false, so drawing them does not hang
    // on that shared switch.
    EXPECT_EQ(guiButtons().size(), 2u) << "the buttons are the first copy's";
    CustomEvent("MainMenu_Screen_Opened");
    EXPECT_EQ(e.eventLogText(), "");

    // And back on with the next scene's copy.
    e.load("services_logsettings");
    EXPECT_TRUE(game::Logger::IsActivated);
    CustomEvent("MainMenu_Screen_Opened");
    // One line and not two: the event raised while the switch was off was dropped, not held back
    // for later.
    EXPECT_EQ(e.eventLogLines().size(), 1u);
}

}  // namespace
