// A broken scene file is refused with one message that says where and what; nothing half-built
// reaches the world.
#include <gtest/gtest.h>

#include <fstream>

#include "helpers/Recorder.h"
#include "helpers/TestEngine.h"
#include "platform/core/SceneBuilder.h"

namespace {

// One row of the table: `what` labels a failed check, `text` is handed to the builder as the
// file's content.
struct BadFile {
    const char* what;
    const char* text;
    const char* message;  // the whole message must contain this
};

// Positions are line:column, both counted from 1, and depend on the exact breaks and spaces in the
// text. In the "unknown field" row, 2:57 is the opening quote of "lable" on the second line; in
// the syntax row, 3:18 is the brace after the stray comma. Rows whose expected text has no
// position check the wording alone. Nested objects are named by their path from the root, as in
// "Canvas/Pause".
const BadFile kBadFiles[] = {
    {"syntax", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n",
     "bad.json:3:18: syntax error while parsing object key"},
    {"unknown component type",
     "{\"objects\": [\n {\"name\": \"A\", \"components\": [\n  {\"type\": \"Nope\"}]}]}",
     "bad.json:3:4: object \"A\": unknown component type \"Nope\""},
    {"unknown field",
     "{\"objects\": [{\"name\": \"Canvas\", \"children\": [\n"
     "  {\"name\": \"Pause\", \"components\": [{\"type\": \"Recorder\", \"lable\": \"x\"}]}]}]}",
     "bad.json:2:57: object \"Canvas/Pause\": Recorder has no field \"lable\""},
    {"wrong value type",
     "{\"objects\": [{\"name\": \"A\", \"components\": [\n"
     "  {\"type\": \"Recorder\",\n   \"recordUpdates\": \"yes\"}]}]}",
     "bad.json:3:4: object \"A\": Recorder.recordUpdates expects a bool, got a string \"yes\""},
    {"reference to a missing object",
     "{\"objects\": [{\"name\": \"A\", \"components\": [\n"
     "  {\"type\": \"Recorder\", \"other\": {\"ref\": \"Canvas/Gone\"}}]}]}",
     "object \"A\": Recorder.other reference to a missing object \"Canvas/Gone\""},
    {"reference to an object without the component",
     "{\"objects\": [{\"name\": \"A\", \"components\": [\n"
     "  {\"type\": \"Recorder\", \"peer\": {\"ref\": \"B\"}}]}, {\"name\": \"B\"}]}",
     "Recorder.peer expects a reference to a Recorder, but \"B\" has no Recorder"},
    {"missing template", "{\"objects\": [\n  {\"template\": \"NoSuchTemplate\"}]}",
     "bad.json:2:4: missing template \"NoSuchTemplate\""},
    {"unknown tag", "{\"objects\": [{\"name\": \"A\", \"tag\": \"Enemies\"}]}",
     "object \"A\": unknown tag \"Enemies\""},
    {"unknown object key", "{\"objects\": [{\"name\": \"A\", \"postion\": [0, 0, 0]}]}",
     "object \"A\": unknown key \"postion\""},
    {"wrong shape of a vector", "{\"objects\": [{\"name\": \"A\", \"position\": [0, 0]}]}",
     "object \"A\": \"position\" expects a list of 3 numbers"},
    {"not a scene", "[1, 2, 3]", "bad.json:1:1: a scene file holds {\"objects\": [...]}"},
};

}  // namespace

TEST(SceneFileErrors, EachFaultIsOneMessageWithFileLineObjectAndField) {
    test::TestEngine e;  // registers the fixture types
    for (const BadFile& bad : kBadFiles) {
        // A new builder, root list and error string for each row, so that no row can pass on what
        // an earlier one left behind.
        platform::SceneBuilder builder(e->templates());
        std::vector<std::unique_ptr<platform::SceneObject>> roots;
        std::string error;
        // No such file exists on disk: the name serves only to head the message, and the text is
        // passed in directly.
        EXPECT_FALSE(builder.buildScene("bad.json", bad.text, roots, error)) << bad.what;
        EXPECT_NE(error.find(bad.message), std::string::npos)
            << bad.what << "\n  got:    " << error << "\n  wanted: " << bad.message;
        // A builder that handed over the objects finished before the fault would fail here.
        EXPECT_TRUE(roots.empty()) << bad.what;
    }
}

TEST(SceneFileErrors, ABrokenFileOnDiskIsRefusedAndTheSceneGoesOn) {
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // content is on disk before the engine is given the folder.
    std::ofstream(content.path() / "registry.json")
        << R"({"scenes": ["good", "broken"]})";
    std::ofstream(content.path() / "scenes" / "good.json")
        << R"({"objects": [{"name": "Keep", "components": [{"type": "Recorder"}]}]})";
    // This is valid JSON, so parsing succeeds and the fault only shows while object X is being
    // built, with `true` where a float belongs.
    std::ofstream(content.path() / "scenes" / "broken.json")
        << "{\"objects\": [{\"name\": \"X\",\n \"components\": [{\"type\": \"Recorder\", "
           "\"damage\": true}]}]}";
    test::TestEngine e(content.path());
    e.load("good");
    // Counted with "good" already loaded, so an equal count at the end means that the failed build
    // gave back each handle it took and that the old scene kept its own.
    std::size_t before = platform::HandleTable::instance().liveCount();
    // Unlike loadNow, this call takes no error string. The step gives the request a frame to run
    // in, and the outcome is then read from the log.
    e->scenes().loadScene(std::string_view("broken"));
    e->step();
    EXPECT_EQ(e->scenes().currentName(), "good");
    EXPECT_NE(e->world().findPath("Keep"), nullptr);
    // The message writes the folder as "content/" and not as the temporary path, so it can be
    // compared whole. Column 38 is where the key "damage" starts on the second line.
    EXPECT_EQ(e.lastError(),
              "SCENE: content/scenes/broken.json:2:38: object \"X\": Recorder.damage expects a "
              "float, got a bool true; the current scene goes on");
    EXPECT_EQ(platform::HandleTable::instance().liveCount(), before) << "nothing leaked";
}

TEST(SceneFileErrors, BrokenTemplateNamesBothFiles) {
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    std::filesystem::create_directories(content.path() / "templates");
    std::ofstream(content.path() / "registry.json") << R"({"scenes": ["uses"]})";
    std::ofstream(content.path() / "scenes" / "uses.json")
        << R"({"objects": [{"template": "Loop"}]})";
    // A template whose field refers back to itself would recurse for ever.
    std::ofstream(content.path() / "templates" / "Loop.json")
        << R"({"name": "Loop", "components": [{"type": "Spawner", "prefab": {"template": "Loop"}}]})";
    // A component with a template field is what makes the loop possible: building Loop needs a
    // Spawner, whose prefab asks for Loop again. describe() ties the JSON key "prefab" to the
    // member.
    struct Spawner : platform::Component {
        platform::TemplateRef prefab;
        static void describe(platform::TypeInfo<Spawner>& t) { t.field("prefab", &Spawner::prefab); }
    };
    // Registered before the load, or the template would be refused for an unknown component type
    // and the loop never reached.
    platform::TypeRegistry::instance().add<Spawner>("Spawner");
    test::TestEngine e(content.path());
    std::string error;
    EXPECT_FALSE(e->scenes().loadNow("uses", error));
    // 1:15 is the "template" key in the scene, the place where the loop was entered; the
    // template's own file must be named as well.
    EXPECT_NE(error.find("content/scenes/uses.json:1:15"), std::string::npos) << error;
    EXPECT_NE(error.find("templates/Loop.json"), std::string::npos) << error;
    EXPECT_NE(error.find("refers to itself"), std::string::npos) << error;
}
