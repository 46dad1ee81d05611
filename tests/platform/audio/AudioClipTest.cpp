// Clips by name: decoding to the mixer's format, the shared cache, and what bad names and files
// turn into.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/TypeRegistry.h"

using platform::AudioClip;

namespace {

// Scripts and files never reach for other objects through a clip, so no context is needed.
struct NoContext final : platform::ValueContext {
    // A codec that did ask for an object would get null and a reason, so the mistake would show up
    // as a refused value.
    platform::SceneObject* findObject(std::string_view, std::string& error) override {
        error = "no objects here";
        return nullptr;
    }
};

}  // namespace

TEST(AudioClip, DecodesMonoWavToStereoAtTheMixRateOnceForTheWholeProcess) {
    test::TestEngine e;
    AudioClip tick = AudioClip::load("tick");  // 0.1 s of a constant half-scale level, mono
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick.name(), "tick");
    // 4410 frames * 48000 / 44100 is exactly 4800, so a resampler that held back its last few
    // frames would be noticed here.
    EXPECT_EQ(tick.frames(), 4800u) << "4410 frames at 44.1 kHz, none lost at the end";
    EXPECT_DOUBLE_EQ(tick.length(), 0.1);
    // The reference stays valid because tick holds the shared samples for the whole test.
    const auto& s = tick.samples()->samples;
    // Samples are interleaved, left at frame * 2 and right just after it. Frame 4790 is close to
    // the end, where a badly flushed resampler would leave silence.
    for (std::size_t frame : {100u, 2400u, 4790u}) {
        EXPECT_NEAR(s[frame * 2], 0.5f, 0.01f) << frame;
        EXPECT_NEAR(s[frame * 2 + 1], 0.5f, 0.01f) << "mono goes to both channels";
    }

    // Scenes load on a worker thread while the main thread plays: all share one decoded copy.
    std::vector<AudioClip> got(4);
    std::vector<std::thread> threads;
    for (auto& clip : got) {
        // Each thread writes its own element, which leaves the clip cache as the only thing they
        // contend for.
        threads.emplace_back([&clip] { clip = AudioClip::load("hum"); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& clip : got) {
        ASSERT_TRUE(clip);
        // This compares pointers, not sample values: two equal but separate decodes would fail.
        EXPECT_EQ(clip.samples(), AudioClip::load("hum").samples());
    }
    EXPECT_EQ(AudioClip::load("tick").samples(), tick.samples());
}

TEST(AudioClip, TheGamesOwnClipsAllLoad) {
    const std::filesystem::path folder = std::filesystem::path(MP_SOURCE_DIR) / "content" / "audio";
    // The folder is shared by the whole process, so it is put back at the end. The checks in
    // between are all EXPECTs, because a failed ASSERT would return early and leave later tests
    // with this folder.
    AudioClip::setFolder(folder);
    // Every clip in the folder, so a new one that the loader cannot read fails here and not
    // in a level.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".wav") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    // Without these known names, an empty folder would pass, since the loop below would have
    // nothing to check.
    for (const char* name : {"levelComplete", "levelFailed", "gamePlay", "button", "typeTick"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    for (const std::string& name : names) {
        AudioClip clip = AudioClip::load(name);
        EXPECT_TRUE(clip) << name;
        EXPECT_GT(clip.length(), 0.015) << name;  // the typing tick is the shortest, about 0.02 s
    }
    AudioClip::setFolder({});
}

TEST(AudioClip, MissingOrBrokenFilesAndPathNamesGiveAnEmptyClipAndOneLine) {
    struct Case {
        const char* name;
        const char* line;
    };
    // The names with a path are refused for their form, before any question of whether a file is
    // there: "../audio/tick" leads back to the audio folder, where "tick" loads by its plain name.
    const Case cases[] = {
        {"noSuchClip", "AUDIO: no clip \"noSuchClip\" (scenes/audio/noSuchClip.wav)"},
        {"broken", "AUDIO: no clip \"broken\" (scenes/audio/broken.wav: not a readable WAV"},
        {"../audio/tick", "plain file names"},
        {"sub/tick", "plain file names"},
        {"..", "plain file names"},
        {"", "plain file names"},
    };
    for (const Case& c : cases) {
        test::TestEngine e;
        // Taken after the engine has started, so its own start-up lines are not counted as the
        // clip's.
        std::size_t before = platform::Log::capturedTotal();
        AudioClip clip = AudioClip::load(c.name);
        EXPECT_FALSE(clip) << c.name;
        EXPECT_EQ(clip.length(), 0.0);
        auto lines = platform::Log::capturedSince(before);
        // An ASSERT, because lines[0] is read next and an empty list must end the test first.
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].text.find(c.line), std::string::npos) << lines[0].text;
    }
}

TEST(AudioClip, AsAFieldValueItReadsANameOrNullAndRefusesAnythingElse) {
    test::TestEngine e;
    const platform::ValueCodec& codec = platform::codecOf<AudioClip>();
    NoContext context;
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(codec.fromJson(&clip, nlohmann::json("tick"), context, error)) << error;
    EXPECT_EQ(codec.toText(&clip), "tick");
    // The clip holds "tick" at this point, so this shows that "null" clears a field and does not
    // merely leave an empty one empty.
    ASSERT_TRUE(codec.fromText(&clip, "null", context, error));
    EXPECT_FALSE(clip);
    EXPECT_EQ(codec.toText(&clip), "null");
    ASSERT_TRUE(codec.fromText(&clip, "hum", context, error));
    AudioClip copy;
    codec.copy(&copy, &clip, nullptr);
    EXPECT_EQ(copy, clip);

    // The order matters: the check after the loop reads the error left by the last value, the
    // unknown clip name.
    for (const auto& bad :
         {nlohmann::json(3), nlohmann::json::array({"tick"}), nlohmann::json("noSuchClip")}) {
        error.clear();
        AudioClip kept = clip;
        EXPECT_FALSE(codec.fromJson(&kept, bad, context, error)) << bad.dump();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept, clip) << "a refused value leaves the field as it was";
    }
    EXPECT_NE(error.find("scenes/audio/noSuchClip.wav"), std::string::npos) << error;
}

// Found by fuzzing the WAV loader: a header whose chunk sizes or format would have SDL size its
// buffers from made-up numbers is refused before SDL sees it.
TEST(AudioClip, HeadersThatClaimMoreThanTheFileHoldsAreRefusedBeforeDecoding) {
    // dataClaim goes into the header while dataBytes sets how much really follows, so a case can
    // make the two disagree.
    auto wav = [](std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                  std::uint32_t dataClaim, std::size_t dataBytes) {
        // The four dashes fill the RIFF size field. The good file at the end has them too and
        // still loads, so that field is not what gets the others refused.
        std::string b = "RIFF----WAVEfmt ";
        auto put32 = [&](std::uint32_t v) {
            // WAV numbers are little-endian, lowest byte first: 1764, or 0x06E4, is written as E4
            // 06 00 00.
            for (int i = 0; i < 4; ++i) {
                b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        auto put16 = [&](std::uint16_t v) {
            b.push_back(static_cast<char>(v & 0xFF));
            b.push_back(static_cast<char>(v >> 8));
        };
        // The size of the format chunk, which must match the six fields that follow: 2 + 2 + 4 + 4
        // + 2 + 2 bytes.
        put32(16);
        put16(format);
        put16(channels);
        put32(rate);
        // Bytes a second, at two bytes for each 16-bit sample: 48000 Hz in stereo gives 192000.
        // The next field is the size of one frame, 4 bytes in stereo.
        put32(rate * channels * 2);
        put16(static_cast<std::uint16_t>(channels * 2));
        put16(16);
        b += "data";
        put32(dataClaim);
        b += std::string(dataBytes, '\0');
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"a data chunk of 2.8 GB in a small file", wav(1, 2, 48000, 2852170820u, 64),
         "its \"data\" chunk claims 2852170820 bytes"},
        {"encoded samples", wav(2, 2, 48000, 64, 64), "its samples are encoded (format 2)"},
        {"one sample a second", wav(1, 1, 1, 64, 64), "1 channels, 1 Hz"},
        {"a hundred channels", wav(1, 100, 48000, 64, 64), "100 channels"},
        {"no header at all", std::string(40, 'x'), "no RIFF/WAVE header"},
    };
    for (const Case& c : cases) {
        std::string error;
        AudioClip clip = AudioClip::decode("x", c.bytes.data(), c.bytes.size(), error);
        EXPECT_FALSE(clip) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // The same builder with honest numbers, which shows that the refusals above come from the
    // altered fields. 441 frames of 4 bytes at 44100 Hz last 0.01 s.
    const std::string good = wav(1, 2, 44100, 4 * 441, 4 * 441);
    AudioClip clip = AudioClip::decode("good", good.data(), good.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip.length(), 0.01, 0.001);
}
