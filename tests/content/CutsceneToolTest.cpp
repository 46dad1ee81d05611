// The cut-scene tool (tools/scenes/make_cutscene.py): the committed "AnimationScene" is exactly
// what it writes from the five cities (edit the tool or the cities' plans, not the file), and a
// chase that cannot be set in its city stops it with one line that says which and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = MP_SOURCE_DIR;

// Builds the scene into an empty temporary folder and compares the text as a whole, so a change in
// spacing or key order fails as much as a moved object.
TEST(CutsceneTool, TheCommittedCutSceneIsWhatTheToolWrites) {
    test::TempDir out;
    test::CommandRun r =
        test::runCommand("python3 " + (kSource / "tools/scenes/make_cutscene.py").string() +
                         " --out " + out.path().string() + " 2>&1");
    // Without this stop a failed run would show up as a differing file and hide the tool's own
    // message.
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(test::readText(out / "animation_scene.json"),
              test::readText(kSource / "content/scenes/animation_scene.json"))
        << "content/scenes/animation_scene.json differs from what "
           "tools/scenes/make_cutscene.py writes: run it again";
}

// The first chase (the club district) broken one way per case; nothing is written.
TEST(CutsceneTool, AChaseThatCannotBeSetInItsCitySaysWhichAndWhy) {
    // `broken` runs at the top level of the script, after cut and drop are defined, so it can edit
    // STAGES or call either of them. `says` need only be part of the output: the bike's case
    // leaves out the way-point's coordinates.
    struct Case {
        const char* broken;
        const char* says;
    };
    // The stage is index 0 in Python but "chase 1" in the messages. The route cases leave one
    // way-point too few or none: RobbersWalk keeps 1 where 2 are needed, CarChase 0 where 3 are
    // needed.
    const Case cases[] = {
        {"m.STAGES[0]['city'] = 9", "there is no district 9 (1 to 5)"},
        {"m.STAGES[0]['robbers'] = 0", "chase 1: needs at least one robber"},
        {"m.STAGES[0]['bike'] = {'back': 400}", "chase 1: the police bike's way-point"},
        {"m.STAGES[0]['via'] = [(500, 500)]",
         "chase 1: the getaway car's way-point (500.0, 500.0) is off the carriageway of city1"},
        {"cut('RobbersWalk', 1)",
         "chase 1: city1's Routes/AnimationChase/RobbersWalk has 1 way-point; it needs 2"},
        {"cut('CarChase', 0)",
         "chase 1: city1's Routes/AnimationChase/CarChase has 0 way-points; it needs 3"},
        {"drop('Routes/AnimationChase/GetawayCar')",
         "city1 has no Routes/AnimationChase/GetawayCar"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the check for a written scene below cannot see a file
        // from an earlier one.
        test::TempDir dir;
        // cut and drop replace districts.build with a wrapper that spoils the finished city.
        // `built` holds the real function from before the change; a wrapper calling
        // m.districts.build would call itself without end. cut shortens the points of paths that
        // end in the route's name, while drop hides one exact path from find.
        const std::string script =
            "import sys; sys.path.insert(0, '" + (kSource / "tools/scenes").string() +
            "')\n"
            "import make_cutscene as m\n"
            "built = m.districts.build\n"
            "def cut(route, keep):\n"
            "    def build(n):\n"
            "        city = built(n)\n"
            "        points = city.points\n"
            "        city.points = lambda p: points(p)[:keep] if p.endswith(route) else points(p)\n"
            "        return city\n"
            "    m.districts.build = build\n"
            "def drop(path):\n"
            "    def build(n):\n"
            "        city = built(n)\n"
            "        find = city.find\n"
            "        city.find = lambda p: None if p == path else find(p)\n"
            "        return city\n"
            "    m.districts.build = build\n" +
            std::string(c.broken) + "\nsys.exit(m.main(['--out', '" + dir.path().string() +
            "']))\n";
        std::ofstream(dir / "broken.py") << script;
        test::CommandRun r = test::runCommand("python3 " + (dir / "broken.py").string() + " 2>&1");
        // The script hands main's return value to sys.exit, so this is the tool's own result. An
        // uncaught exception would give 1 as well, which is why the text and the line count are
        // checked too.
        EXPECT_EQ(r.code, 1) << c.broken << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.broken << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_FALSE(fs::exists(dir / "animation_scene.json")) << c.broken;
    }
}

}  // namespace
