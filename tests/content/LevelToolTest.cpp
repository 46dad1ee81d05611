// The level tool (tools/scenes/make_levels.py and tools/scenes/level/): the committed level
// scenes, their templates and their README are exactly what it writes (edit the script, not the
// files), and a level that could not be played stops it with one line that says what and where.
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

// The tool writes scenes, README and templates side by side into one output folder, while the
// committed copies lie in content/scenes and content/templates; hence the two loops. A file added
// to the tool's output is compared only once its name is in one of these lists.
TEST(LevelTool, TheCommittedLevelScenesAreWhatTheToolMakes) {
    test::TempDir out;
    test::CommandRun r =
        test::runCommand("python3 " + test::quoted(kSource / "tools/scenes/make_levels.py") +
                         " --out " + test::quoted(out.path()) + " 2>&1");
    // The later comparisons mean something only after a successful run, so a failure ends the test
    // here with the tool's output.
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* scene :
         {"level1.json", "level2.json", "level3.json", "level4.json", "level5.json",
          "bonus_level1.json", "bonus_level2.json", "README.md"}) {
        EXPECT_EQ(test::readText(out / scene), test::readText(kSource / "content/scenes" / scene))
            << scene << " differs from what tools/scenes/make_levels.py writes: run it again";
    }
    for (const char* name : {"CarWreck.json", "BikeWreck.json", "GunmanDown.json",
                             "PlaneBullet.json", "PlaneRocket.json", "GangsterBullet.json"}) {
        EXPECT_EQ(test::readText(out / name), test::readText(kSource / "content/templates" / name))
            << name << " differs from what tools/scenes/make_levels.py writes: run it again";
    }
}

// The first level, built as the tool builds it and broken one way per case before the check.
TEST(LevelTool, ALevelThatCouldNotBePlayedSaysWhatAndWhere) {
    // `broken` is one Python statement run on `o`, the object list of the built level; `says` is
    // the part of the output that names the level, the object and the problem.
    struct Case {
        const char* broken;
        const char* says;
    };
    // The first case takes the target from the gunner's first ShootingAI. The second leaves one
    // child under Routes/Traffic1, and the expected message still says there are no way-points.
    // The third empties Rider3, which the message calls rider 2.
    const Case cases[] = {
        {"[c for c in find(o, 'Enemies/GangsterCar1/Gunner')['components']"
         " if c['type'] == 'ShootingAI'][0].pop('target')",
         "level1: Enemies/GangsterCar1/Gunner: ShootingAI has no target"},
        {"find(o, 'Routes/Traffic1')['children'] = find(o, 'Routes/Traffic1')['children'][:1]",
         "level1: Traffic/Car1: CarsWaypoint.PathNo Routes/Traffic1 has no way-points"},
        {"find(o, 'Player/Main/Player/Rider3')['components'] = []",
         "level1: Player: rider 2 has no model (Player/Main/Player/Rider3)"},
    };
    for (const Case& c : cases) {
        // `o` is the list inside `doc`, not a copy, so what `broken` changes through find is what
        // check sees. check hands back the problem as text; when it finds none, the script ends
        // with 0 and no output, and the case fails.
        const std::string script = "import sys; sys.path.insert(0, " +
                                   test::quoted(kSource / "tools/scenes") +
                                   ")\n"
                                   "import make_levels as m\n"
                                   "from make_levels import find\n"
                                   "from level import levels\n"
                                   "doc, _ = levels.build(levels.LEVELS[0], m.story())\n"
                                   "o = doc['objects']\n" +
                                   std::string(c.broken) +
                                   "\n"
                                   "problem = m.check('level1', doc)\n"
                                   "if problem:\n"
                                   "    print('make_levels: ' + problem)\n"
                                   "    sys.exit(2)\n";
        test::TempDir dir;
        // The stream is a temporary and closes with this statement, so Python reads a complete
        // file.
        std::ofstream(dir / "broken.py") << script;
        test::CommandRun r =
            test::runCommand("python3 " + test::quoted(dir / "broken.py") + " 2>&1");
        // The script chooses 2 itself, which keeps a reported problem apart from an uncaught
        // Python exception, which exits with 1.
        EXPECT_EQ(r.code, 2) << c.broken << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.broken << "\n" << r.output;
        // One newline means one line: a second message or a traceback would add more.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
