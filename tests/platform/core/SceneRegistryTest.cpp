// The scene list (content/registry.json): exact names and their aliases, build indices pinned
// in place, and each way the list itself can be broken, which the engine refuses with one line
// and the game refuses at start-up with exit code 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"

namespace {

// A content folder holding `registry` and an empty scene file for each of `files`.
struct Content {
    // A test makes its Content before the engine that reads it; locals are destroyed in reverse
    // order, so the engine is gone before this member lets go of the folder.
    test::TempDir dir;
    Content(const std::string& registry, std::initializer_list<const char*> files) {
        // An ofstream does not create missing folders and fails silently, so scenes/ has to exist
        // before the loop writes into it.
        std::filesystem::create_directories(dir.path() / "scenes");
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk before an engine or a game process reads it.
        std::ofstream(dir.path() / "registry.json") << registry;
        for (const char* f : files) {
            std::ofstream(dir.path() / "scenes" / f) << R"({"objects": []})";
        }
    }
};

// No scene files are written here, so the text returned concerns the list alone. It is copied out
// before the engine and the folder are destroyed.
std::string readError(const std::string& registry) {
    Content c(registry, {});
    test::TestEngine e(c.dir.path());
    return e->scenes().registryError();
}

TEST(SceneRegistry, ABrokenListIsRefusedWithOneLineSayingWhere) {
    struct Case {
        const char* what;
        const char* registry;
        // A fragment that may stand anywhere in the message, so a case quotes only the part that
        // matters to it.
        const char* says;
    };
    const Case cases[] = {
        {"bad JSON", "{\"scenes\": [\"a\",\n  ]}", "content/registry.json:2:3: "},
        {"no list", R"({"levels": []})", "expects {\"scenes\": [...]}"},
        {"two scenes of one name", "{\"scenes\": [\"a\", \"b\",\n \"a\"]}",
         "content/registry.json:2:2: the name \"a\" is given twice (build indices 0 and 2)"},
        {"an alias that is another scene's name",
         R"({"scenes": ["a", {"name": "b", "aliases": ["a"]}]})",
         "the name \"a\" is given twice (build indices 0 and 1)"},
        {"a pin out of range", R"({"scenes": ["a", {"name": "b", "buildIndex": 5}]})",
         "scene \"b\" is pinned to build index 5, outside the list of 2 scenes (0 to 1)"},
        {"a negative pin", R"({"scenes": [{"name": "a", "buildIndex": -1}]})",
         "pinned to build index -1, outside the list"},
        {"a pin that does not match", R"({"scenes": ["x", {"name": "main", "buildIndex": 0}]})",
         "scene \"main\" is pinned to build index 0 but stands at 1"},
        {"a pin that is not a number", R"({"scenes": [{"name": "a", "buildIndex": "0"}]})",
         "\"buildIndex\" expects a whole number"},
        {"a name of digits", R"({"scenes": ["12"]})", "would read as a build index"},
        {"an empty name", R"({"scenes": [""]})", "the entry at build index 0 has an empty name"},
        {"neither a name nor an object", R"({"scenes": [3]})", "is neither a name nor"},
        {"a file outside the content", R"({"scenes": [{"name": "a", "file": "../a.json"}]})",
         "must lie inside the content folder"},
        {"aliases that are not names", R"({"scenes": [{"name": "a", "aliases": "b"}]})",
         "\"aliases\" expects a list of names"},
    };
    for (const Case& c : cases) {
        const std::string error = readError(c.registry);
        EXPECT_NE(error.find(c.says), std::string::npos)
            << c.what << "\n  got:    " << error << "\n  wanted: " << c.says;
        // Not even a trailing line break is allowed in the stored error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
        // rfind with position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(error.rfind("SCENE: ", 0), 0u) << c.what;
    }
}

// The list holds two names that differ only in case, and an alias that differs only in case from
// its own scene's name. Any folding of case in the look-up would mix them up.
TEST(SceneRegistry, NamesAreExactAndAliasesLeadToTheirScene) {
    Content c(R"({"scenes": ["level1", {"name": "Level1", "file": "scenes/bonus1.json"},
                             {"name": "LevelSelection", "aliases": ["levelSelection"]}]})",
              {"level1.json", "bonus1.json", "LevelSelection.json"});
    test::TestEngine e(c.dir.path());
    // With a refused list the indices below would mean nothing, so the test stops here.
    ASSERT_EQ(e->scenes().registryError(), "");
    EXPECT_EQ(e->scenes().buildIndexOf("level1"), 0);
    EXPECT_EQ(e->scenes().buildIndexOf("Level1"), 1) << "a bonus level is another scene";
    EXPECT_EQ(e->scenes().buildIndexOf("levelSelection"), 2);
    // -1 is the answer for an unknown name; this spelling equals neither the name nor the alias.
    EXPECT_EQ(e->scenes().buildIndexOf("LEVELSELECTION"), -1);
    e.load("levelSelection");
    EXPECT_EQ(e->scenes().currentName(), "LevelSelection") << "the scene keeps its own name";
    std::string error;
    EXPECT_FALSE(e->scenes().loadNow("level2", error));
    EXPECT_FALSE(e->scenes().loadNow("LEVEL1", error));
    // This is the text of the second refusal: LEVEL1 differs from a listed name only in case, so
    // the message points to that scene.
    EXPECT_NE(error.find("names are exact, letter case included: \"level1\" is another scene"),
              std::string::npos)
        << error;
}

TEST(SceneRegistry, TheGameRefusesABrokenListAtStartUpWithExitCodeTwo) {
    struct Case {
        const char* registry;
        // The array behind each list lives as long as `cases`, because the list is initialised in
        // place there. A copy of the list would still point to that same array.
        std::initializer_list<const char*> files;
        const char* says;
    };
    // The duplicate and the pin cases do supply a.json, so a missing file cannot be what gets them
    // refused. Only the first case leaves out a file, b.json for index 1.
    const Case cases[] = {
        {R"({"scenes": ["a", "b"]})",
         {"a.json"},
         "scene \"b\" (build index 1) names content/scenes/b.json, which does not exist"},
        {R"({"scenes": ["a", "a"]})", {"a.json"}, "is given twice"},
        {R"({"scenes": [{"name": "a", "buildIndex": 4}]})", {"a.json"}, "pinned to build index 4"},
        {R"({"scenes": []})", {}, "is empty"},
    };
    for (const Case& c : cases) {
        Content content(c.registry, c.files);
        // A fresh data folder for each case keeps one run's files from reaching the next.
        test::TempDir data;
        test::CommandRun r =
            test::runGame("--headless --frames 1 --content " + content.dir.path().string() +
                          " --data-dir " + data.path().string());
        EXPECT_EQ(r.code, 2) << c.registry << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // The printed line ends with its line break, so exactly one is expected in the whole
        // output, and nothing else may be printed beside the refusal.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line:\n"
                                                                         << r.output;
    }
}

// No --content is passed, so these runs use the game's own scene list. The event names in the
// output tell which scene opened.
TEST(SceneRegistry, PlayStartsAtBuildIndexZeroAndTheSceneFlagStartsAnywhere) {
    test::TempDir data;
    const std::string args = "--headless --frames 2 --data-dir " + data.path().string();
    test::CommandRun first = test::runGame(args);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("UserConsent_Screen_Opened"), std::string::npos)
        << "the consent scene comes first";
    // Same arguments and data folder as the first run; only the flag differs, so it alone accounts
    // for the other scene.
    test::CommandRun level = test::runGame(args + " --scene level1");
    EXPECT_EQ(level.code, 0) << level.output;
    EXPECT_NE(level.output.find("GamePlay_Screen_Opened"), std::string::npos);
}

}  // namespace
