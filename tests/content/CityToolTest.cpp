// The city tool (tools/scenes/make_cities.py and tools/scenes/city/): the committed cities are
// exactly what it writes (edit the plan, not the files), and a plan that cannot make a playable
// city stops it with one line that says what and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Root for both sides of the comparison: the scripts are run from this tree, and the committed
// cities are read from it.
const fs::path kSource = MP_SOURCE_DIR;

test::CommandRun run(const std::string& cmd) {
    // runCommand collects standard output alone, so standard error is joined to it here; a Python
    // traceback then lands in the output and breaks the one-line check below.
    return test::runCommand(cmd + " 2>&1");
}

TEST(CityTool, TheCommittedCitiesAreWhatThePlansMake) {
    test::TempDir out;
    test::CommandRun r = run("python3 " + (kSource / "tools/scenes/make_cities.py").string() +
                             " --out " + out.path().string());
    // Stops at a failed run, whose output gives the reason; the comparisons below would only
    // report differing files.
    ASSERT_EQ(r.code, 0) << r.output;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "city" + std::to_string(n) + ".json";
        // readText gives empty text for a file it cannot read, so a city the tool did not write
        // differs from any non-empty committed copy.
        EXPECT_EQ(test::readText(out / name.c_str()),
                  test::readText(kSource / "content/scenes/cities" / name))
            << name << " differs from what tools/scenes/make_cities.py writes: run it again";
    }
}

// A small plan of two streets and a route, broken one way per case.
TEST(CityTool, APlanThatCannotMakeACitySaysWhatAndWhere) {
    // `broken` must stay one line of Python, with semicolons between statements: the script puts a
    // single four-space indent in front of it, inside the try. `says` is matched to the character,
    // number format included.
    struct Case {
        const char* broken;
        const char* says;
    };
    // Main runs from (-80, 0) to (80, 0) and Cross from (0, 0) to (0, 80). So (90, 40) is on
    // neither, (40, 30) is 30 from Main and 40 from Cross, and a Tower at (0, 60) stands on
    // Cross's line.
    const Case cases[] = {
        {"p.build_result = p.build(); p.lane_route([(0, 0), (90, 40)], what='Gangster1')",
         "Gangster1: no single street runs from (0, 0) to (90, 40)"},
        {"p.build_result = p.build(); d.obstacles(p, [((40, 30), 0)])",
         "obstacle spot 1 (40.0, 30.0) is off the carriageway"},
        {"p.reserve(g.rect((0, 60), (10, 10)), 'Tower', plaza_ok=False); p.build()",
         "Tower at (0.0, 60.0) stands in a street"},
        {"p.build_result = p.build(); d.rider_start(p, (40, 40), 0)",
         "the rider's start (40.0, 40.0) is off the carriageway"},
        {"p.street('Stub', [(5, 5)])", "street Stub: needs at least two points"},
    };
    for (const Case& c : cases) {
        const std::string script =
            "import sys; sys.path.insert(0, '" + (kSource / "tools/scenes").string() +
            "')\n"
            "from city import districts as d, geom as g\n"
            "from city.plan import Mood, Plan, PlanError\n"
            "p = Plan('test', Mood((0.5,) * 3, (0.5,) * 3, (1,) * 3, 1, (50, 0, 0), 10, 100), 1,\n"
            "         [{'texture': 't', 'width': (8, 12), 'depth': (8, 12), 'height': (6, 9)}],\n"
            "         (-100, -100, 100, 100))\n"
            "p.street('Main', [(-80, 0), (0, 0), (80, 0)])\n"
            "p.street('Cross', [(0, 0), (0, 80)])\n"
            "try:\n"
            "    " +
            std::string(c.broken) +
            "\n"
            "except PlanError as e:\n"
            "    print('make_cities: %s' % e)\n"
            "    sys.exit(1)\n";
        test::TempDir dir;
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before Python starts.
        std::ofstream(dir / "plan.py") << script;
        test::CommandRun r = run("python3 " + (dir / "plan.py").string());
        // Python also exits with 1 on an uncaught exception, so the code alone proves little; the
        // expected text and the single newline tell a PlanError from a traceback.
        EXPECT_EQ(r.code, 1) << c.broken << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.broken << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
