// Broken keyframe files and bad animation fields: one line naming the file, line and column,
// then the game goes on without the clips.
#include <gtest/gtest.h>

#include <fstream>

#include "AnimTestSupport.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/anim/KeyframeFile.h"

using platform::ClipAnimation;

namespace {

// The path is only a label for messages, because the JSON comes in as text. If parse wrongly
// succeeds, the EXPECT records it and the helper still returns, so the caller's comparison runs
// too.
std::string parseError(const std::string& text) {
    std::vector<platform::AnimationClip> clips;
    platform::BlendSettings blends;
    std::string error;
    EXPECT_FALSE(platform::KeyframeFile::parse("animations/x.json", text, clips, blends, error));
    return error;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete on disk before anything loads it. Missing parent folders are made first, since
// ofstream creates none.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(KeyframeFile, EachFaultNamesItsLineAndColumn) {
    struct Case {
        // Lines and columns count from 1, and a wrong key or value is placed at the key's opening
        // quote. In the "lenght" case the second line opens with two spaces and {"tracks": [],
        // starts at column 8, which puts the quote of "lenght" at column 23.
        const char* text;
        // Only the start of the expected message, so an entry may stop before the part that comes
        // from the JSON library or lists the allowed keys.
        const char* error;
    } cases[] = {
        {"{\"clips\": {\"a\": {\"tracks\": [}}}",
         "animations/x.json:1:29: syntax error while parsing value"},
        {"{\"clips\": {\n  \"a\": {\"tracks\": [], \"lenght\": 1}}}",
         "animations/x.json:2:23: clip \"a\": unknown key \"lenght\""},
        {"{\"clips\": {\"a\": {\"tracks\": [\n  {\"node\": \"Arm\",\n   \"rotation\": [[0, 0, 0, "
         "0, 1],\n"
         "                [1, 0, 0, 1]]}]}}}",
         "animations/x.json:4:17: clip \"a\": track 0: \"rotation\" key 1 expects [time, x, y, z, "
         "w], got [1,0,0,1]"},
        {"{\"clips\": {\"a\": {\"tracks\": [{\"node\": \"Arm\", \"position\": [[1, 0, 0, 0], "
         "[0.5, 0, 0, 0]]}]}}}",
         "animations/x.json:1:72: clip \"a\": track 0: \"position\" key 1 has time 0.5, before "
         "the key ahead of it"},
        {"{\"clips\": {\"a\": {\"tracks\": [{\"position\": [[0, 0, 0, 0]]}]}}}",
         "animations/x.json:1:29: clip \"a\": track 0: needs \"node\""},
        {"{\"clips\": {\"a\": {\"tracks\": [{\"node\": \"Arm\"}]}}}",
         "animations/x.json:1:29: clip \"a\": track 0: moves nothing"},
        {"{\"clips\": {\"a\": {\"length\": -1, \"tracks\": []}}}",
         "animations/x.json:1:18: clip \"a\": \"length\" expects seconds, got -1"},
        {"{\"clips\": {}, \"blends\": {\"m\": {\"parameter\": \"s\",\n"
         "  \"clips\": [{\"clip\": \"a\", \"at\": [0, 1]}]}}}",
         "animations/x.json:2:27: blend \"m\": clip 0: \"at\" expects a number"},
        {"[1, 2]", "animations/x.json:1:1: a keyframe file holds {\"clips\""},
        // Finite for a double, infinite for a float: refused like any other bad number.
        {"{\"clips\": {\"a\": {\"length\": 1e39, \"tracks\": []}}}",
         "animations/x.json:1:18: clip \"a\": \"length\" expects seconds"},
        {"{\"clips\": {\"a\": {\"length\": 1e400}}}",
         "animations/x.json:1:28: the number 1e400 is beyond the range"},
        // Names written with escapes are found where they stand and quoted escaped, so the
        // message stays one line.
        {"{\"clips\": {},\n \"x\\ny\\u0007\": 1}",
         "animations/x.json:2:2: unknown key \"x\\ny\\x07\" (expected clips, blends)"},
        {"{\"clips\": {\"a\\nb\": {\"tracks\": [], \"loop\": 1}}}",
         "animations/x.json:1:35: clip \"a\\nb\": \"loop\" expects a bool, got 1"},
        {"{\"clips\": {}, \"blends\": {\"m\\r\": {\"parameter\": \"s\", \"clip\\n\": []}}}",
         "animations/x.json:1:52: blend \"m\\r\": unknown key \"clip\\n\""},
    };
    for (const Case& c : cases) {
        // The trace also covers the failure recorded inside parseError, which could not otherwise
        // say which JSON text was being parsed.
        SCOPED_TRACE(c.text);
        std::string error = parseError(c.text);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        // The file name must therefore come first, with nothing ahead of it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// Four components near the float limit: their length overflows a float, and the rotation must
// still come out unit length rather than zeros.
TEST(KeyframeFile, ARotationOfHugeComponentsIsMadeUnitLength) {
    std::vector<platform::AnimationClip> clips;
    platform::BlendSettings blends;
    std::string error;
    // 3e38 still fits a float, whose limit is about 3.4e38, but its square does not. Dividing by a
    // length computed in float would divide by infinity and give zeros.
    ASSERT_TRUE(platform::KeyframeFile::parse("animations/x.json",
                                              R"({"clips": {"a": {"tracks": [{"node": "Arm",
            "rotation": [[0, 3e38, -3e38, 3e38, 3e38]]}]}}})",
                                              clips, blends, error))
        << error;
    ASSERT_EQ(clips.size(), 1u);
    // Time 0 is the time of the track's only key, so the sample is that key's rotation with no
    // interpolation mixed in.
    const glm::quat q = platform::AnimationClip::sampleRotation(clips[0].tracks.at(0), 0);
    EXPECT_NEAR(glm::length(q), 1, 1e-5f);
    // Four components of equal size give a length of 2 * 3e38, so each becomes 0.5 with its sign
    // kept. The negative y shows that the values after the time are read in x, y, z, w order.
    EXPECT_NEAR(q.x, 0.5f, 1e-5f);
    EXPECT_NEAR(q.y, -0.5f, 1e-5f);
}

TEST(KeyframeFile, ABrokenFileIsOneLineAndItsPlayersGoOnWithoutIt) {
    // Declared before the engine so that it is destroyed after it, and the folder outlasts
    // everything that reads from it.
    test::TempDir content;
    // This is well-formed JSON whose "scale" is a number instead of a list of keys. The fault is
    // thus found when the track is checked, not by the JSON parser.
    write(content / "animations/door.json",
          "{\"clips\": {\"open\": {\"tracks\": [\n  {\"node\": \"Hinge\", \"scale\": 2}]}}}");
    // Two players share the broken file, but only DoorA asks for a clip at the start. Crate names
    // a model that does not exist, and Typo leaves out the "keyframes:" prefix that says what kind
    // of source it is.
    write(content / "doors.json", R"({"objects": [
        {"name": "DoorA", "components": [{"type": "ClipAnimation", "source": "keyframes:door.json",
                                          "playAutomatically": "open"}]},
        {"name": "DoorB", "components": [{"type": "ClipAnimation", "source": "keyframes:door.json"}]},
        {"name": "Crate", "components": [{"type": "ClipAnimation", "source": "model:crate.glb"}]},
        {"name": "Typo", "components": [{"type": "ClipAnimation", "source": "door.json"}]}
    ]})");
    test::AnimEngine e("doors.json", content.path());
    // Running for a while before counting also catches a message that would be repeated every
    // frame.
    e->runFor(0.5);
    EXPECT_EQ(e.countLogged("ANIM: animations/door.json:2:21: clip \"open\": track 0: \"scale\" "
                            "expects a list of keys"),
              1)
        << "one line for the file, whoever uses it";
    // The file's fault is logged once for both doors, while this line belongs to the one player
    // that wanted the clip.
    EXPECT_EQ(e.countLogged("ANIM: \"DoorA\": no clip \"open\""), 1);
    EXPECT_FALSE(e->world().findPath("DoorB")->getComponent<ClipAnimation>()->isPlaying());
    EXPECT_EQ(e.countLogged("crate.glb: no such model file"), 1);
    EXPECT_EQ(e.countLogged("ANIM: \"Typo\": unknown animation source \"door.json\""), 1);

    // Mended on disk, the file is read again by the next player that asks.
    write(content / "animations/door.json",
          "{\"clips\": {\"open\": {\"tracks\": [{\"node\": \".\", \"scale\": [[0, 1, 1, 1], [2, 2, "
          "2, 2]]}]}}}");
    // A rewrite this soon after the first could leave the same time stamp on a file system with
    // coarse times. Moving it two seconds on makes the file plainly newer.
    std::filesystem::last_write_time(
        content / "animations/door.json",
        std::filesystem::last_write_time(content / "animations/door.json") +
            std::chrono::seconds(2));
    auto* b = e->world().findPath("DoorB")->getComponent<ClipAnimation>();
    b->reload();
    // The mended clip gives no "length", so the 2 seconds come from the time of its last key.
    EXPECT_NEAR(b->clipLength("open"), 2, 1e-6f);
}

TEST(KeyframeFile, BadAnimationFieldsRefuseTheScene) {
    test::TempDir content;
    struct Case {
        const char* component;
        const char* error;
    } cases[] = {
        {R"({"type": "ClipAnimation", "clips": {"shoot": {"loop": "no"}}})",
         "object \"Thing\": ClipAnimation.clips clip \"shoot\": \"loop\" expects a bool"},
        {R"({"type": "ClipAnimation", "clips": {"shoot": {"sped": 2}}})",
         "ClipAnimation.clips clip \"shoot\": unknown option \"sped\""},
        {R"({"type": "ParameterAnimation", "blends": {"move": {"parameters": ["x"], "clips": []}}})",
         "ParameterAnimation.blends blend \"move\": \"parameters\" expects two parameter names"},
        // Names from the file are quoted escaped: one line whatever they hold.
        {R"({"type": "ClipAnimation", "clips": {"sh\noot": {"sp\u001bed": 2}}})",
         "ClipAnimation.clips clip \"sh\\noot\": unknown option \"sp\\x1Bed\""},
        {R"({"type": "ParameterAnimation", "blends": {"mo\tve": {"parameter": "x", "clips": [],
            "extra": 1}}})",
         "ParameterAnimation.blends blend \"mo\\tve\": unknown key \"extra\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        write(content / "bad.json", std::string("{\"objects\": [{\"name\": \"Thing\",\n"
                                                "  \"components\": [") +
                                        c.component + "]}]}");
        test::TestEngine e(content.path(), true);
        std::string error;
        EXPECT_FALSE(e->scenes().loadFileNow(content / "bad.json", error));
        EXPECT_NE(error.find(":2:"), std::string::npos) << error;
        // Searched for anywhere in the message, unlike in the keyframe cases, because the scene's
        // path and position may come before it.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
