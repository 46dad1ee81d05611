// The module without an AudioSource: opening the device, the silent fallback, the frame clock
// and the record.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/audio/AudioModule.h"

using platform::AudioClip;
using platform::AudioModule;

TEST(AudioModule, HeadlessRunsOpenTheDummyDriver) {
    test::TestEngine e;
    e->addModule(std::make_unique<AudioModule>());
    AudioModule& audio = *e->module<AudioModule>();
    EXPECT_FALSE(audio.silent());
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_FALSE(e.logged("playing silently"));
}

TEST(AudioModule, WithNoDeviceItSaysSoOnceAndStillPlaysRecordsAndEndsVoices) {
    test::TestEngine e;
    std::size_t before = platform::Log::capturedTotal();
    e->addModule(std::make_unique<AudioModule>("no-such-driver"));
    AudioModule& audio = *e->module<AudioModule>();
    auto lines = platform::Log::capturedSince(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind("AUDIO: no sound device (", 0), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("); playing silently"), std::string::npos) << lines[0].text;
    EXPECT_TRUE(audio.silent());

    AudioClip tick = AudioClip::load("tick");  // 0.1 s
    e->runFor(1.0);
    platform::VoiceId voice = audio.play(tick);
    ASSERT_NE(voice, 0u);
    ASSERT_EQ(audio.played().size(), 1u);
    EXPECT_NEAR(audio.played()[0].time, 1.0, 1e-6);
    EXPECT_TRUE(audio.played()[0].oneShot);
    EXPECT_TRUE(audio.played()[0].source.empty());
    EXPECT_TRUE(audio.isPlaying(voice));

    // Held while everything is paused, then runs out on time.
    audio.pauseAll(true);
    e->runFor(0.5);
    EXPECT_TRUE(audio.isAlive(voice));
    audio.pauseAll(false);
    e->runFor(0.05);
    EXPECT_TRUE(audio.isPlaying(voice));
    e->runFor(0.1);
    EXPECT_FALSE(audio.isAlive(voice));

    EXPECT_EQ(audio.play(AudioClip()), 0u) << "an empty clip plays nothing";
    EXPECT_EQ(audio.played().size(), 1u);
    audio.play(tick);
    EXPECT_TRUE(audio.playedSince("tick", 1));
    EXPECT_FALSE(audio.playedSince("tick", 2));
    EXPECT_FALSE(audio.playedSince("hum", 0));
    audio.clearRecord();
    EXPECT_TRUE(audio.played().empty());
    EXPECT_EQ(platform::Log::capturedSince(before).size(), 1u) << "and no more lines";
}

TEST(AudioModule, ARealDeviceThreadPlaysTheClipIntoTheOutputAndReportsItsEnd) {
    // SDL's disk driver is a device with its own thread and clock, like a sound card, and
    // writes what it is given to a file the test can read back.
    test::TempDir dir;
    std::filesystem::path raw = dir.path() / "out.raw";
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    // The driver announces itself as a critical message; above the top priority keeps it quiet.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    {
        test::TestEngine e;
        e->addModule(std::make_unique<AudioModule>("disk"));
        AudioModule& audio = *e->module<AudioModule>();
        ASSERT_EQ(audio.driver(), "disk");
        platform::VoiceId voice = audio.play(AudioClip::load("tick"));  // 0.1 s at half scale
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (audio.isAlive(voice) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            e->step();
        }
        EXPECT_FALSE(audio.isAlive(voice)) << "the end came back from the audio thread";
    }
    unsetenv("SDL_DISKAUDIOFILE");
    SDL_LogResetPriorities();
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> out;
    out.resize(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        ASSERT_LE(std::fabs(out[i]), 1.0f);
        if (std::fabs(out[i] - 0.5f) < 0.05f && std::fabs(out[i + 1] - 0.5f) < 0.05f) {
            ++loud;
        }
    }
    EXPECT_GE(loud, 4700u) << "the whole clip reached the device";
    EXPECT_LE(loud, 4800u) << "and only once";
}
