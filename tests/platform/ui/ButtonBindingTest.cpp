// Button click lists: how scene files write them, what they call, and what refuses a scene.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "UiTestEngine.h"
#include "platform/ui/Button.h"

using platform::Button;
using test::UiProbe;
using Events = std::vector<std::string>;

namespace {

// Gives null both for a path that leads nowhere and for an object without a Button.
Button* buttonAt(test::UiTestEngine& t, const std::string& path) {
    platform::SceneObject* o = t->world().findPath(path);
    return o ? o->getComponent<Button>() : nullptr;
}

// Presses through the interface as a finger would, then runs one frame for the finger going down
// and one for it lifting, which completes the click. The function returns void because ASSERT_TRUE
// needs that; a failed assertion leaves only this helper, and the calling test carries on.
void pressAndSettle(test::UiTestEngine& t, const std::string& path) {
    std::string error;
    ASSERT_TRUE(t.ui->press(path, error)) << error;
    t->step();
    t->step();
}

}  // namespace

TEST(ButtonBinding, ClickCallsEveryArgumentKindInOrder) {
    test::UiTestEngine t;
    t.e.load("ui_bindings");
    pressAndSettle(t, "Canvas/AllKinds");
    // The order is that of the scene's click list. SetVolume appears with 2 and with 2.5, so a
    // float operation takes a whole number as well, and the last item shows that an object
    // argument may be null.
    EXPECT_EQ(UiProbe::take(),
              (Events{"P:Ping", "P:SetLevel 3", "P:SetVolume 2", "P:SetVolume 2.5",
                      "P:SetMuted true", "P:Say hello", "P:Pick Canvas/AllKinds", "P:Pick null"}));
}

TEST(ButtonBinding, AGoneTargetAndAThrowingOperationAreLoggedAndTheRestStillRun) {
    test::UiTestEngine t;
    t.e.load("ui_bindings");
    // The target is destroyed before the press, so item 0 still names its operation but has
    // nothing to call it on.
    t->world().destroy(*t->world().findPath("Doomed"));
    t->step();
    pressAndSettle(t, "Canvas/Faulty");
    // Only the item after the two faulty ones leaves an event: neither a skipped item nor an
    // exception ends the list.
    EXPECT_EQ(UiProbe::take(), (Events{"P:Say after"}));
    EXPECT_TRUE(
        t.e.logged("UI: button \"Canvas/Faulty\" onClick item 0 (UiProbe.Ping) skipped: "
                   "its target is gone"));
    EXPECT_TRUE(t.e.logged("UiProbe.Explode on \"Probe\" failed: boom"));
}

TEST(ButtonBinding, CopiesOfAnObjectCallTheirOwnTargets) {
    test::UiTestEngine t;
    t.e.load("ui_bindings");
    platform::SceneObject& row = *t->world().findPath("Canvas/Row");
    platform::SceneObject& copy = t->world().instantiate(row, {}, {}, row.parent());
    // Without its own name the copy could not be told from the original by path; the label set
    // below does the same for the recorded events.
    copy.setName("RowCopy");
    copy.find("Probe")->getComponent<UiProbe>()->label = "copy";
    // click() runs the list directly, with no press and no frame in between. The copy goes first,
    // and both its target and its object argument must point into the copied row, not back to the
    // original.
    buttonAt(t, "Canvas/RowCopy/Go")->click();
    buttonAt(t, "Canvas/Row/Go")->click();
    EXPECT_EQ(UiProbe::take(),
              (Events{"copy:Pick Canvas/RowCopy/Probe", "row:Pick Canvas/Row/Probe"}));
}

TEST(ButtonBinding, BadBindingsRefuseTheSceneWithOneMessage) {
    struct Case {
        const char* binding;
        const char* message;
    };
    // Each binding is pasted into an otherwise valid scene, so it is the only reason to refuse it.
    // The types are strict: 2.5 does not round to an int and 1 does not stand for true.
    const Case cases[] = {
        {R"("component": "UiProbo", "operation": "Ping")",
         R"(names an unknown component type "UiProbo")"},
        {R"("component": "UiProbe", "operation": "Pong")",
         R"(names the operation "Pong", which UiProbe does not have)"},
        {R"("component": "UiProbe", "operation": "Ping", "argument": 5)",
         "passes 5 to UiProbe.Ping, which takes no argument"},
        {R"("component": "UiProbe", "operation": "SetLevel", "argument": "three")",
         R"(passes "three" to UiProbe.SetLevel, which takes an int)"},
        {R"("component": "UiProbe", "operation": "SetLevel", "argument": 2.5)",
         "passes 2.5 to UiProbe.SetLevel, which takes an int"},
        {R"("component": "UiProbe", "operation": "SetVolume")",
         "gives no argument to UiProbe.SetVolume, which takes a float"},
        {R"("component": "UiProbe", "operation": "SetMuted", "argument": 1)",
         "passes 1 to UiProbe.SetMuted, which takes a bool"},
        {R"("component": "UiProbe", "operation": "Say", "argument": {"ref": "Probe"})",
         R"(passes the object "Probe" to UiProbe.Say, which takes a string)"},
        {R"("component": "UiProbe", "operation": "Pick", "argument": {"ref": "Nobody"})",
         R"(argument: reference to a missing object "Nobody")"},
        {R"("component": "UiProbe", "operation": "Ping", "arg": 1)",
         R"(binding has an unknown key "arg")"},
    };
    test::UiTestEngine t;
    test::TempDir dir;
    // Writes the scene anew over the same file. The numbers 6 and 7 are the lengths of the
    // placeholders TARGET and BINDING, and each is replaced once.
    auto write = [&](const std::string& target, const std::string& binding) {
        const std::string scene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Bare"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "Button", "onClick": [{"target": {"ref": "TARGET"}, BINDING}]}]}]}]})";
        std::string text = scene;
        text.replace(text.find("TARGET"), 6, target);
        text.replace(text.find("BINDING"), 7, binding);
        std::ofstream(dir.path() / "ui_bad.json") << text;
    };
    // The button's click list is on the sixth line of the scene text above, so adding or removing
    // a line break there changes the number expected here. The column is left open.
    const std::regex located(
        R"(ui_bad\.json:6:\d+: object "Canvas/Play": Button\.onClick item 0 )");
    for (const Case& c : cases) {
        write("Probe", c.binding);
        // A fresh string for each case, so a message left from the one before cannot match.
        std::string error;
        EXPECT_FALSE(t->scenes().loadFileNow(dir.path() / "ui_bad.json", error)) << c.binding;
        EXPECT_TRUE(std::regex_search(error, located)) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The target itself: missing, or without the component the binding names.
    const std::pair<const char*, const char*> targets[] = {
        {"Nobody", R"(target: reference to a missing object "Nobody")"},
        {"Bare", R"(targets "Bare", which has no UiProbe)"},
    };
    // The binding itself is valid here, so the refusal can only come from the target.
    for (const auto& [target, message] : targets) {
        write(target, R"("component": "UiProbe", "operation": "Ping")");
        std::string error;
        EXPECT_FALSE(t->scenes().loadFileNow(dir.path() / "ui_bad.json", error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(ButtonBinding, TextFormReadsAndShowsTheSameBinding) {
    // Lets the codec turn the object paths in a text into objects of this world. It keeps only a
    // reference, so the world has to outlive it.
    struct WorldContext final : platform::ValueContext {
        explicit WorldContext(platform::World& w) : world(w) {}
        platform::SceneObject* findObject(std::string_view path, std::string& error) override {
            platform::SceneObject* o = world.findPath(path);
            if (o == nullptr) {
                error = "no object \"" + std::string(path) + "\"";
            }
            return o;
        }
        platform::World& world;
    };
    // The second text is what the binding must show after being read; an empty one means that the
    // text must be refused.
    const std::pair<const char*, const char*> cases[] = {
        {"Probe UiProbe.SetLevel 4", "Probe UiProbe.SetLevel 4"},
        {"Probe UiProbe.SetVolume 3", "Probe UiProbe.SetVolume 3"},
        {"Probe UiProbe.Say \"two words\"", "Probe UiProbe.Say \"two words\""},
        {"Probe UiProbe.Pick Canvas/AllKinds", "Probe UiProbe.Pick Canvas/AllKinds"},
        {"Probe UiProbe.SetLevel four", ""},
        {"Probe UiProbe.Ping 1", ""},
        {"Bare UiProbe.Ping", ""},
    };
    test::UiTestEngine t;
    t.e.load("ui_bindings");
    // The object exists but carries no UiProbe, so its case fails on the missing component and not
    // on an unknown path.
    t->world().createObject("Bare");
    WorldContext context(t->world());
    const platform::ValueCodec& codec = platform::ButtonBinding::codec();
    for (const auto& [text, shown] : cases) {
        platform::ButtonBinding b;
        std::string error;
        bool ok = codec.fromText(&b, text, context, error);
        // Tests the first character of the expected text: for an empty string that is the
        // terminating zero, so reading must fail.
        EXPECT_EQ(ok, *shown != 0) << text << ": " << error;
        // A refused text leaves no binding worth showing, so only accepted ones are written back.
        if (ok) {
            EXPECT_EQ(codec.toText(&b), shown);
        }
    }
}
