// The play-script commands about places and counts, through the script runner as a script
// file would use them.
#include <gtest/gtest.h>

#include <sstream>

#include "PhysicsProbe.h"
#include "platform/Platform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/ScriptRunner.h"

using test::PhysicsScene;

namespace {

// Runs short scripts against a physics scene and checks the exit code together with the text the
// runner printed. Code 0 goes with a script whose expectations held, 1 with expectations that
// failed, and 2 with a line that could not be carried out. The tests build their own scene, pass
// it to run() with the script text, and look for message fragments that begin with the script name
// and line number.
struct Outcome {
    int code;
    std::string output;
};

// The braces evaluate left to right, so runText() has filled the stream before out.str() copies
// it. Swapping the two members of Outcome would copy the stream while it is still empty.
Outcome run(PhysicsScene& s, const std::string& text) {
    std::ostringstream out;
    platform::ScriptRunner runner(*s.e, out);
    platform::installScriptCommands(*s.e, runner);
    return {runner.runText(text, "s.txt"), out.str()};
}

}  // namespace

TEST(PhysicsScript, PlaceMovesTheBodyAndExpectationsMeasure) {
    PhysicsScene s("script");
    // The first near check follows place at once and still finds height 3; after the wait the
    // crate must be at 0.5, with x and z unchanged.
    Outcome r = run(s,
                    "place Crate 10 3 -4 90\n"
                    "expect near Crate 10 3 -4 0.01\n"
                    "wait 1\n"
                    "expect near Crate 10 0.5 -4 0.05\n"
                    "expect distance Crate Walker < 6.5\n"
                    "expect distance Crate Group/Walker >= 9.5\n"
                    "expect count Walker == 3\n"
                    "expect count tag:Enemy == 2\n"
                    "expect count tag:Player == 1\n"
                    "expect count Nobody == 0\n");
    EXPECT_EQ(r.code, 0) << r.output;
    // The body was moved with its node, turned a quarter about the up axis.
    auto* body = s.find("Crate").getComponent<platform::Rigidbody>();
    EXPECT_NEAR(body->position().x, 10, 1e-3f);
    // A yaw of 90 carries local +Z onto world +X, so the dot product of the two unit vectors is 1;
    // a turn the other way would give -1.
    EXPECT_NEAR(glm::dot(body->rotation() * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 1, 1e-3f);
}

TEST(PhysicsScript, FailedExpectationsSayWhatWasSeen) {
    PhysicsScene s("script");
    Outcome r = run(s,
                    "expect near Crate 5 0.5 0 1\n"
                    "expect distance Crate Walker > 20\n"
                    "expect count tag:Enemy == 3\n"
                    "expect near Nobody 0 0 0 1\n");
    // A failed expectation does not end the script: all four lines fail and all four are reported
    // below.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("s.txt:1: expect near Crate 5 0.5 0 1: saw \"Crate\" at (0.000, 0.500, "
                            "0.000), 5.000 m away"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("s.txt:2: expect distance Crate Walker > 20: saw 5.025 m"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("s.txt:3: expect count tag:Enemy == 3: saw 2"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("s.txt:4: expect near Nobody 0 0 0 1: saw no object \"Nobody\""),
              std::string::npos)
        << r.output;
}

TEST(PhysicsScript, ABadLineStopsTheScriptWithExitTwo) {
    struct Case {
        const char* line;
        const char* says;
    };
    // An unknown object stops place with code 2, while expect near only fails on one. Likewise an
    // unknown name counts as 0, but an unknown tag is an error.
    for (Case c : {Case{"place Crate 1 2", "usage: place PATH X Y Z [YAW]"},
                   Case{"place Crate 1 2 x", "usage: place PATH X Y Z [YAW]"},
                   Case{"place Nobody 1 2 3", "no object \"Nobody\""},
                   Case{"expect near Crate 1 2 3", "usage: expect near PATH X Y Z METRES"},
                   Case{"expect distance Crate Walker about 3", "unknown comparison \"about\""},
                   Case{"expect count tag:Enemyy == 2", "unknown tag \"Enemyy\" (tags: Untagged"},
                   Case{"expect count Walker == two", "usage: expect count NAME OP N"}}) {
        PhysicsScene s("script");
        // The second line holds in this scene, so the exit code comes from the bad line alone.
        Outcome r = run(s, std::string(c.line) + "\nexpect count Walker == 3\n");
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_NE(r.output.find(std::string("s.txt:1: ") + c.line + ": " + c.says),
                  std::string::npos)
            << r.output;
    }
}
