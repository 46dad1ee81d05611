// Files and play-script lines as someone trying to break the game from outside writes them: each
// ends the run with exit code 2 and one short, printable line that says what is wrong, never
// with a crash, an uncaught exception, a hang or a screenful of quoted data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Each run gets at most 60 seconds, so a game that hangs fails the exit code check instead of
// holding up the whole suite.
test::CommandRun run(const std::string& args) {
    return test::runGame(args, "timeout 60");
}

// The full size is reserved first, as the deep cases join 100,000 pieces. n must not be negative:
// the cast would turn it into an enormous size and reserve would throw.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// The objects go in as raw text, unescaped, so broken JSON reaches the game as written. The
// wrapper puts 13 characters before them, which shifts the columns in error messages: the 1e400 at
// column 31 of its object is reported at column 44.
std::string scene(const std::string& objects) {
    return "{\"objects\": [" + objects + "]}";
}

// What a player's terminal must never show: raw bytes that are not UTF-8, control characters,
// endless lines.
void expectReadable(const std::string& output, const std::string& what) {
    std::size_t lineStart = 0;
    // The loop runs one step past the last byte so that a final line without a line break is
    // measured too.
    for (std::size_t i = 0; i <= output.size(); ++i) {
        if (i == output.size() || output[i] == '\n') {
            EXPECT_LE(i - lineStart, 1500u) << what << ": a line of " << i - lineStart << " bytes";
            lineStart = i + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(output[i]);
        EXPECT_TRUE(c >= 0x20 || c == '\t') << what << ": control byte " << int(c);
        // The lead byte tells how many bytes belong together. For C3 B1 the length is 2, B1 must
        // match the pattern 10xxxxxx, and the index then moves past both. A continuation byte in
        // lead position, or C0 or C1, gets length 0.
        if (c >= 0x80) {
            // Only whole UTF-8 sequences; the escapes the game writes are plain ASCII.
            int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            // A failed ASSERT leaves only this helper, so the remaining checks on this output are
            // skipped while the caller goes on to its next case.
            ASSERT_GT(length, 0) << what << ": a stray byte in the output";
            for (int k = 1; k < length; ++k) {
                // A sequence cut off by the end of the output must fail here, before the next line
                // indexes past it.
                ASSERT_LT(i + k, output.size()) << what;
                ASSERT_EQ(static_cast<unsigned char>(output[i + k]) & 0xC0, 0x80) << what;
            }
            // One less than the length, because the loop's own ++i takes the last step.
            i += static_cast<std::size_t>(length - 1);
        }
    }
    // These are the traces of an uncaught exception and of a sanitizer report. They are printable
    // text, so the byte checks above would let them through.
    EXPECT_EQ(output.find("terminate called"), std::string::npos) << what;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << what;
}

// The text in says is only a part of the expected message, looked for anywhere in the output; what
// labels the case when a check fails.
struct FileCase {
    const char* what;
    std::map<std::string, std::string> files;  // relative to the content folder
    const char* says;
};

}  // namespace

TEST(HostileInput, BrokenContentFilesEndInOneLineAndExitCode2) {
    const std::string deepObjects =
        repeat("{\"name\": \"a\", \"children\": [", 100000) + repeat("]}", 100000);
    // Deep enough for the JSON depth limit to let it through to the builder's own limit.
    const std::string objects101 =
        repeat("{\"name\": \"a\", \"children\": [", 101) + repeat("]}", 101);
    const std::string deepArray = repeat("[", 100000) + repeat("]", 100000);
    // 20 << 20 is 20971520 bytes, the very count that the message about the long name must give.
    const std::string huge(20 << 20, 'x');
    // This scene and the next are well formed, so the error has to come from the template or
    // material file they lead to.
    const std::string withTemplate = scene("{\"template\": \"T\"}");
    const std::string withMaterial = scene(
        "{\"name\": \"A\", \"components\": [{\"type\": \"MeshRenderer\", \"material\": "
        "\"M\"}]}");
    // The nesting rows aim at two limits. Each nested object costs two JSON levels, its braces and
    // its list, so 101 objects inside the scene make 2 * 101 + 2 = 204 levels, under 256, and only
    // the limit of 100 objects stops them. The bare list fails at column 257, its first bracket
    // too many. For the ranges, 1e400 overflows a double, while 1e39 and 3.5e38 fit a double but
    // not a float. 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits.
    const FileCase cases[] = {
        {"a number beyond double range in a scene",
         {{"scenes/bad.json", scene("{\"name\": \"A\", \"position\": [0, 1e400, 0]}")}},
         "bad.json:1:44: the number 1e400 is beyond the range of numbers"},
        {"a number beyond double range in a template",
         {{"scenes/bad.json", withTemplate},
          {"templates/T.json", "{\"name\": \"T\", \"scale\": [1, 1, -1e999]}"}},
         "templates/T.json:1:31: the number -1e999 is beyond the range"},
        {"a number beyond double range in a material",
         {{"scenes/bad.json", withMaterial}, {"materials/M.json", "{\"color\": [1, 1, 1e400, 1]}"}},
         "materials/M.json:1:18: the number 1e400"},
        {"a number beyond float range in a float field",
         {{"scenes/bad.json",
           scene("{\"name\": \"A\", \"components\": [{\"type\": \"GameSetup\", \"maxTime\": "
                 "1e39}]}")}},
         "GameSetup.maxTime expects a float, got 1e+39, beyond its range"},
        {"a number beyond float range in a vector",
         {{"scenes/bad.json", scene("{\"name\": \"A\", \"position\": [0, 3.5e38, 0]}")}},
         "\"position\" expects a list of 3 numbers (each within a float's range)"},
        {"an enum field given an integer that wraps round to a known value",
         {{"scenes/bad.json",
           scene("{\"name\": \"A\", \"components\": [{\"type\": \"HealthManager\", "
                 "\"behaviour\": 4294967297}]}")}},
         "HealthManager.behaviour expects one of player, enemy, got an integer 4294967297"},
        {"objects nested 100,000 deep",
         {{"scenes/bad.json", scene(deepObjects)}},
         "nested deeper than 256 levels"},
        {"objects nested 101 deep",
         {{"scenes/bad.json", scene(objects101)}},
         "objects are nested deeper than 100 levels"},
        {"a value nested 100,000 deep in a field",
         {{"scenes/bad.json",
           scene("{\"name\": \"A\", \"components\": [{\"type\": \"Text\", \"text\": " + deepArray +
                 "}]}")}},
         "nested deeper than 256 levels"},
        {"a value nested 100,000 deep in a tag",
         {{"scenes/bad.json", scene("{\"name\": \"A\", \"tag\": " + deepArray + "}")}},
         "nested deeper than 256 levels"},
        {"a whole file that is one list nested 100,000 deep",
         {{"scenes/bad.json", deepArray}},
         "bad.json:1:257: nested deeper than 256 levels"},
        {"a 20 MB tag",
         {{"scenes/bad.json", scene("{\"name\": \"A\", \"tag\": \"" + huge + "\"}")}},
         "unknown tag \"xxxxxxxx"},
        {"a 20 MB name",
         {{"scenes/bad.json", scene("{\"name\": \"" + huge + "\"}")}},
         "\"name\" is 20971520 bytes long, more than the 1024 a name may have"},
        {"bytes that are not UTF-8 in a key",
         {{"scenes/bad.json", scene("{\"name\": \"A\", \"\xff\xfe\": 1}")}},
         "ill-formed UTF-8 byte; last read: '\"\\xFF'"},
        {"the scene list nested and overflowing",
         {{"registry.json", "{\"scenes\": [" + deepArray + "]}"}},
         "nested deeper than 256 levels"},
        {"the scene list with a number beyond range",
         {{"registry.json", "{\"scenes\": [\"bad\"], \"x\": 1e400}"}},
         "the number 1e400 is beyond the range"},
    };
    for (const FileCase& c : cases) {
        test::TempDir content;
        test::TempDir data;
        fs::create_directories(content.path() / "scenes");
        fs::create_directories(content.path() / "templates");
        fs::create_directories(content.path() / "materials");
        // The default list is written first, so a case with its own registry.json overwrites it.
        // Each temporary stream closes at the end of its statement, before the game starts.
        std::ofstream(content.path() / "registry.json") << "{\"scenes\": [\"bad\"]}";
        for (const auto& [name, text] : c.files) {
            std::ofstream(content.path() / name, std::ios::binary) << text;
        }
        test::CommandRun r = run("--headless --frames 1 --scene bad --content " +
                                 content.path().string() + " --data-dir " + data.path().string());
        // The output is cut to 2000 bytes in failure messages, since a game that quoted its input
        // back could print 20 MB; expectReadable still gets all of it.
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find(c.says), std::string::npos)
            << c.what << "\n  wanted: " << c.says << "\n  got: " << r.output.substr(0, 2000);
        expectReadable(r.output, c.what);
    }
}

TEST(HostileInput, SomethingElseInPlaceOfASceneFileIsNamedForWhatItIs) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    // Reading /dev/zero never ends, and opening a pipe for reading blocks until a writer comes.
    // The game therefore has to look at the kind of file before it opens it, or these rows run
    // into the time limit.
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); },
         "scenes/bad.json: it is a folder, not a file"},
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "scenes/bad.json: it is not a regular file"},
        {"a pipe nobody writes to",
         [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "scenes/bad.json: it is not a regular file"},
        {"a file far too big",
         [](const fs::path& p) {
             // resize_file needs a file that exists, so one byte is written and the stream closed
             // first.
             std::ofstream(p) << " ";
             fs::resize_file(p, 65u << 20);  // sparse: costs no disk
         },
         "scenes/bad.json: it is 65 MB, more than the 64 MB such a file may hold"},
    };
    for (const Case& c : cases) {
        test::TempDir content;
        test::TempDir data;
        fs::create_directories(content.path() / "scenes");
        std::ofstream(content.path() / "registry.json") << "{\"scenes\": [\"bad\"]}";
        // make needs the scenes folder in place, as it puts its object exactly where the scene
        // file belongs.
        c.make(content.path() / "scenes" / "bad.json");
        test::CommandRun r = run("--headless --frames 1 --scene bad --content " +
                                 content.path().string() + " --data-dir " + data.path().string());
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << "\n" << r.output;
        expectReadable(r.output, c.what);
    }
}

TEST(HostileInput, ScriptLinesWithAbsurdNumbersAreRefused) {
    struct Case {
        const char* line;
        int code;
        const char* says;
    };
    // Rows with code 0 mark the edge of what is accepted: leading zeros do not make a number too
    // big, and both ends of the 32-bit range are stored and read back by a second script line. One
    // step beyond either end is refused. The nan rows matter because every ordered comparison with
    // NaN is false, so a check for "below 0 or above 3600" alone would let it pass.
    const Case cases[] = {
        {"scene 99999999999", 2, "no scene at build index 99999999999"},
        {"scene 0000000000000000000000000000004", 0, ""},
        {"wait inf", 2, "wait needs a number of seconds from 0 to 3600, got \"inf\""},
        {"wait nan", 2, "wait needs a number of seconds"},
        {"wait 1e300", 2, "wait needs a number of seconds"},
        {"wait 1e400", 2, "wait needs a number of seconds"},
        {"wait -0.5", 2, "wait needs a number of seconds"},
        {"frames 1e12", 2, "frames needs a whole number from 0 to 216000"},
        {"frames infinity", 2, "frames needs a whole number"},
        {"hold Up inf", 2, "hold needs a number of seconds"},
        {"hold Up NaN", 2, "hold needs a number of seconds"},
        {"tap 1e39 5", 2, "usage: tap X Y"},
        {"set Ground Text.text 1", 2, "\"Ground\" has no Text"},
        {"pref K -2147483648\nexpect pref K == -2147483648", 0, ""},
        {"pref K 2147483647\nexpect pref K == 2147483647", 0, ""},
        {"pref K 2147483648", 2, "prefs hold whole numbers from -2147483648 to 2147483647"},
        {"pref K -2147483649", 2, "prefs hold whole numbers"},
        {"pref K inf", 2, "prefs hold whole numbers"},
        {"call * \xff\xfe 1", 2, "\\xFF\\xFE"},
        // The joystick plays on like wait and hold, so it takes their hour at most.
        {"joystick LeftJoyStick 0 0 inf", 2,
         "joystick needs a number of seconds from 0 to 3600, got \"inf\""},
        {"joystick LeftJoyStick 0 0 1e9", 2, "joystick needs a number of seconds from 0 to 3600"},
        {"joystick LeftJoyStick 1e39 0 1", 2, "joystick needs x and y from -1 to 1"},
    };
    for (const Case& c : cases) {
        test::TempDir data;
        const fs::path script = data.path() / "s.txt";
        // A scene is loaded first, so that the line under test meets a running scene. Binary mode
        // keeps the \xff\xfe bytes as they are.
        std::ofstream(script, std::ios::binary) << "scene plain\n" << c.line << "\n";
        test::CommandRun r = run("--script " + script.string() + " --content " + MP_TEST_SCENES +
                                 " --data-dir " + data.path().string());
        EXPECT_EQ(r.code, c.code) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.line << "\n" << r.output;
        expectReadable(r.output, c.line);
    }
}

TEST(HostileInput, APlayScriptFarTooBigIsRefusedUnread) {
    test::TempDir data;
    const fs::path script = data.path() / "big.txt";
    std::ofstream(script) << "wait 1\n";
    // 5 << 20 bytes is 5 MB, over the limit of 4. The first line is a valid command, so it is the
    // size alone that gets the script refused.
    fs::resize_file(script, 5u << 20);  // sparse: costs no disk
    test::CommandRun r = run("--script " + script.string() + " --content " + MP_TEST_SCENES +
                             " --data-dir " + data.path().string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("cannot read the script: " + script.string() +
                            ": it is 5 MB, more than the 4 MB such a file may hold"),
              std::string::npos)
        << r.output;
    expectReadable(r.output, "a 5 MB script");
}

TEST(HostileInput, FloatFieldsAndArgumentsFromScriptsRefuseWhatIsNotAFiniteFloat) {
    // The last two values are finite as doubles and only leave the range of a float, one on each
    // side.
    for (const char* value : {"inf", "-inf", "nan", "1e39", "-3.5e38"}) {
        test::TempDir data;
        const fs::path script = data.path() / "s.txt";
        // The static is set before level1 loads, and the scene is loaded before set looks for
        // MainCamera in it. The value has to be the only thing wrong, or the run would end with
        // another message.
        std::ofstream(script) << "set-static LevelSelection.LevelSelect 1\nscene level1\n"
                              << "set MainCamera GameSetup.maxTime " << value << "\n";
        test::CommandRun r =
            run("--script " + script.string() + " --data-dir " + data.path().string());
        EXPECT_EQ(r.code, 2) << value << "\n" << r.output;
        EXPECT_NE(r.output.find("GameSetup.maxTime expects a float (a finite number)"),
                  std::string::npos)
            << value << "\n"
            << r.output;
    }
}
