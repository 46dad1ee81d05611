// Data the simulation cannot take: one PHYSICS: line naming the object, the collider left out,
// and the rest of the world going on as usual.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "PhysicsProbe.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/Rigidbody.h"

using test::PhysicsScene;

namespace {

// Counts captured lines that hold the text, so a line that repeats it still counts once. The
// capture outlives a single scene, so a test that expects an exact count clears it first.
int linesWith(const std::string& text) {
    int n = 0;
    for (const auto& l : platform::Log::captured()) {
        n += l.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST(BadData, EachBadColliderGetsOneLineAndIsLeftOut) {
    // Cleared before the scene is built, so that lines logged during the load are counted and
    // lines from an earlier test are not.
    platform::Log::clearCapture();
    PhysicsScene s("baddata");
    // Many frames rather than one: a complaint repeated on each step would push the counts below
    // past 1, and the ball needs the time to fall and come to rest.
    s.frames(60);
    struct Case {
        const char* path;
        const char* says;
    };
    // Each path is an object of the scene with a single flaw, paired with a piece of the message
    // that tells this flaw from the others.
    for (Case c :
         {Case{"Bad/ZeroBox", "BoxCollider size [0, 1, 1] must be three positive"},
          Case{"Bad/NegativeSphere", "SphereCollider radius -1 must be a positive"},
          Case{"Bad/FlatCapsule", "radius 0.5 and height 0 must be positive"},
          Case{"Bad/ZeroScale", "scale [1, 0, 1] leaves the collider no size"},
          Case{"Bad/NoMesh", "MeshCollider names no mesh and its object has no MeshRenderer"},
          Case{"Bad/MissingModel", "MeshCollider cannot use mesh \"model:missing.glb\""},
          Case{"Bad/DynamicMesh", "a MeshCollider cannot be part of a dynamic body"}}) {
        // The prefix ends before the reason, so the count of 1 covers whatever is said about that
        // object, not just the expected reason.
        const std::string line = "PHYSICS: \"" + std::string(c.path) + "\": ";
        EXPECT_EQ(linesWith(line), 1) << c.path;
        EXPECT_TRUE(s.e.logged(c.says)) << c.path;
        EXPECT_TRUE(s.e.logged(line) && s.e.logged("the collider is left out")) << c.path;
        // Left out does not mean removed: the component can still be fetched from its object and
        // only reports that it takes no part in the simulation.
        EXPECT_FALSE(s.find(c.path).getComponent<platform::Collider>()->inSimulation()) << c.path;
    }
    // A bad mass is handled more mildly than a bad shape: it gets its one line too, but the
    // collider stays in and the body falls and lands like the ball.
    EXPECT_EQ(linesWith("PHYSICS: \"Bad/NoMass\": Rigidbody mass -2"), 1);
    EXPECT_TRUE(s.find("Bad/NoMass").getComponent<platform::Collider>()->inSimulation());
    // Everything else runs as usual: the ball lands on the ground.
    EXPECT_NEAR(s.find("Ball").node().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(s.find("Bad/NoMass").node().position().y, 0.5f, 0.05f) << "simulated as 1 kg";
}

TEST(BadData, AFixedColliderJoinsAndNonFiniteValuesNeverReachTheSimulation) {
    platform::Log::clearCapture();
    PhysicsScene s("baddata");
    s.frames(2);
    // This one collider is followed through the whole test: left out for its size, mended, sent to
    // a non-finite place and brought back.
    auto* box = s.find("Bad/ZeroBox").getComponent<platform::BoxCollider>();
    box->size = {1, 1, 1};
    // A single physics step is enough for the new size to be noticed; nothing has to be reloaded
    // or added again.
    s.steps(1);
    EXPECT_TRUE(box->inSimulation()) << "mended: it joins";

    const float nan = std::nanf("");
    platform::SceneObject& ball = s.find("Ball");
    auto* body = ball.getComponent<platform::Rigidbody>();
    body->velocity = {nan, 0, 0};
    body->addForce({0, nan, 0});
    // Checked before another frame runs: addForce refuses the value during the call itself. The
    // velocity's line is looked for only after the frames below.
    EXPECT_TRUE(s.e.logged("\"Ball\": Rigidbody.addForce [0, nan, 0] is not finite; ignored"));
    s.frames(2);
    EXPECT_TRUE(std::isfinite(ball.node().position().x));
    // Exactly one line, although the world has run two frames since the bad velocity was set.
    EXPECT_EQ(linesWith("\"Ball\": Rigidbody velocity [nan, 0, 0] is not finite; ignored"), 1);

    // A static collider sent to a non-finite place leaves; the line comes once.
    box->node().setPosition({nan, 0, 0});
    // Several frames, so that a line written anew on each step would be counted more than once.
    s.frames(5);
    EXPECT_FALSE(box->inSimulation());
    EXPECT_EQ(
        linesWith("PHYSICS: \"Bad/ZeroBox\": BoxCollider: its node was moved to a non-finite"), 1);
    box->node().setPosition({0, 0, 0});
    // Back at a finite place, the collider rejoins within one step, just as it did when its size
    // was mended.
    s.steps(1);
    EXPECT_TRUE(box->inSimulation());

    // A body placed at a non-finite point is refused; the world goes on.
    body->setPosition({0, nan, 0});
    // The refusal is logged by the call, before any step; the frames after it show that the ball's
    // node never took the bad height.
    EXPECT_TRUE(s.e.logged("\"Ball\": Rigidbody: cannot be placed at [0, nan, 0]"));
    s.frames(5);
    EXPECT_TRUE(std::isfinite(ball.node().position().y));
}

TEST(BadData, AnUnknownLayerInASceneFileIsRefusedWithItsPlace) {
    test::TempDir dir;
    std::filesystem::path file = dir / "layer.json";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens the file. The misspelt layer stands on the third line, which is the
    // line number the error must give.
    std::ofstream(file) << "{\"objects\": [\n"
                           "  {\"name\": \"Wall\", \"components\": [\n"
                           "    {\"type\": \"BoxCollider\", \"layer\": \"Wrold\"}]}\n"
                           "]}\n";
    // No fixture scene is named here; the engine is needed only to load the file written above.
    PhysicsScene s;
    std::string error;
    EXPECT_FALSE(s->scenes().loadFileNow(file, error));
    EXPECT_NE(error.find("layer.json:3:"), std::string::npos) << error;
    EXPECT_NE(error.find("object \"Wall\""), std::string::npos) << error;
    EXPECT_NE(error.find("expects a physics layer (Default, World,"), std::string::npos) << error;
    EXPECT_NE(error.find("got \"Wrold\""), std::string::npos) << error;

    // A name with a line break and a megabyte of text is quoted escaped and cut short.
    std::ofstream(file) << "{\"objects\": [{\"name\": \"Wall\", \"components\": [\n"
                           "    {\"type\": \"BoxCollider\", \"layer\": \"Wr\\nold"
                        << std::string(1 << 20, 'x') << "\"}]}]}\n";
    // The file holds the JSON escape for a line break, so the parsed name contains a real one,
    // followed by 1,048,576 letters. The error has to turn the break back into an escape, stay on
    // one line and keep under 2000 bytes.
    EXPECT_FALSE(s->scenes().loadFileNow(file, error));
    EXPECT_NE(error.find("got \"Wr\\nold"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_LT(error.size(), 2000u);
}

TEST(BadData, ABrokenLayersFileIsOneLineWithItsPlace) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Places are line:column, both counted from 1. In {"layers": ["World"]} the key fills columns
    // 2 to 9, the colon is 10 and the bracket 12, so a fault of the whole list is reported at
    // 1:12. A fault of one entry points at its opening quote, as 1:24 does for the second
    // "Default".
    for (Case c : {
             Case{"{\"layers\": [\"Default\", \"World\"", "layers.json:1:"},
             Case{"{\"layers\": [\"World\"]}",
                  "layers.json:1:12: the layers must include \"Default\""},
             Case{"{\"layers\": [\"Default\", \"Default\"]}",
                  "layers.json:1:24: layer \"Default\" is listed twice"},
             Case{"{\"layers\": [\"Default\"],\n \"ignore\": [[\"Default\", \"Bulet\"]]}",
                  "layers.json:2:25: unknown layer \"Bulet\" (layers: Default)"},
             Case{"{\"layers\": [\"Default\"],\n \"ignore\": [[\"Default\"]]}",
                  "layers.json:2:13: expects a pair of layer names"},
             Case{"{\"layers\": [\"Default\"], \"queriesSkip\": [3]}",
                  "layers.json:1:41: expects a layer name"},
             Case{"{\"layers\": [\"Default\"], \"raysSkip\": []}",
                  "layers.json:1:25: unknown key \"raysSkip\""},
             Case{"{\"layers\": [\"Default\"], \"queriesHitTriggers\": 1}",
                  "\"queriesHitTriggers\" expects true or false"},
             Case{"{\"layers\": [\"Default\"], \"ignore\": 1e400}",
                  "layers.json:1:35: the number 1e400 is beyond the range"},
             // Names go into messages about every collider that uses them: short, plain, and
             // quoted escaped where the file is wrong.
             Case{"{\"layers\": [\"Default\", \"Wa\\nll\"]}",
                  "layers.json:1:24: a layer name must be a string of 1 to 64 bytes without "
                  "control characters, got \"Wa\\nll\""},
             Case{
                 "{\"layers\": [\"Default\", \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                 "AAAAAAAAAAAAA\"]}",
                 "layers.json:1:24: a layer name must be a string of 1 to 64 bytes"},
             Case{"{\"layers\": [\"Default\"],\n \"r\\u0000ays\": []}",
                  "layers.json:2:2: unknown key \"r\\x00ays\""},
         }) {
        // Fresh for each case, so neither layers nor an error text left by the previous one can
        // satisfy the checks.
        platform::PhysicsLayers layers;
        std::string error;
        // The first argument is only the name to show in messages; the text comes from memory and
        // no such file is opened.
        EXPECT_FALSE(platform::PhysicsLayers::parse("layers.json", c.text, layers, error))
            << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Nested past anything the scan for places could walk: refused by the parse itself.
    platform::PhysicsLayers layers;
    std::string error;
    // Every bracket is closed again, so the depth is the only thing wrong with the syntax, and the
    // error must name the depth limit.
    const std::string deep =
        "{\"ignore\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(platform::PhysicsLayers::parse("layers.json", deep, layers, error));
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
}

TEST(BadData, TheGamesLayersFileReadsAndSaysWhatTheGameNeeds) {
    platform::PhysicsLayers layers;
    std::string error;
    // An ASSERT, since all the lookups below would be meaningless without the loaded layers.
    ASSERT_TRUE(platform::PhysicsLayers::load(
        std::filesystem::path(MP_SOURCE_DIR) / "content/physics/layers.json", layers, error))
        << error;
    // Turns a layer name into its index and fails the test by name if the file does not list it.
    auto at = [&](const char* n) {
        int i = layers.index(n);
        EXPECT_GE(i, 0) << n;
        return i;
    };
    const int bullet = at("Bullet"), world = at("World"), walker = at("Walker"),
              vehicle = at("Vehicle"), enemy = at("Enemy"), player = at("Player"),
              ignore = at("IgnoreRaycast");
    // These three are called just for the check inside; no rule about them is tested here.
    at("Default");
    at("Ground");
    at("Trigger");
    EXPECT_FALSE(layers.collide(bullet, bullet)) << "bullets pass each other";
    for (int other : {world, walker, vehicle, enemy, player}) {
        EXPECT_TRUE(layers.collide(bullet, other)) << layers.name(other);
    }
    EXPECT_TRUE(layers.collide(walker, walker));
    // The default query mask has one bit per layer index: a layer with index 3 is tested with 1u
    // << 3, which is 8. A cleared bit means that queries pass over the layer unless told
    // otherwise.
    EXPECT_FALSE(layers.queryDefault() & (1u << ignore));
    EXPECT_TRUE(layers.queryDefault() & (1u << enemy));
    EXPECT_FALSE(layers.queriesHitTriggers());
}
