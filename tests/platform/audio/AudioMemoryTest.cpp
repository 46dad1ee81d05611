// What sound leaves behind over a long session: clips that no scene holds any more go at a
// scene change, but for the latest asked for of them up to a budget, so memory does not fill
// with every city's music; and the record of sounds played keeps only the latest.
#include <gtest/gtest.h>

#include <memory>

#include "helpers/GameSceneTest.h"
#include "helpers/TestEngine.h"
#include "menus/AnimationManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"

using platform::AudioClip;
using platform::ClipSamples;

TEST(AudioClipRelease, OnlyClipsNothingHoldsGoAndTheLatestAskedForStayWithinTheBudget) {
    test::TestEngine e;
    AudioClip held = AudioClip::load("tick");
    std::weak_ptr<const ClipSamples> hum = AudioClip::load("hum").samples();
    ASSERT_FALSE(hum.expired()) << "the cache keeps a clip nothing else holds";
    const std::size_t humBytes = hum.lock()->samples.size() * sizeof(float);

    // A budget of exactly the one clip nothing holds keeps it.
    AudioClip::releaseUnused(humBytes);
    EXPECT_FALSE(hum.expired());
    // No budget: it goes, the held one stays and is still the one handed out.
    EXPECT_GE(AudioClip::releaseUnused(0), humBytes);
    EXPECT_TRUE(hum.expired());
    EXPECT_EQ(AudioClip::load("tick").samples(), held.samples());

    // Asked for again, it is decoded anew, with the same samples.
    AudioClip again = AudioClip::load("hum");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.samples()->samples.size() * sizeof(float), humBytes);

    // Of two clips nothing holds, the latest asked for stays when the budget fits one.
    std::weak_ptr<const ClipSamples> tick = held.samples();
    held = AudioClip();
    hum = again.samples();
    again = AudioClip();
    AudioClip::load("hum");
    AudioClip::releaseUnused(humBytes);
    EXPECT_FALSE(hum.expired());
    EXPECT_TRUE(tick.expired());
}

class LevelMusicRelease : public test::GameSceneTest {};

TEST_F(LevelMusicRelease, TheNextLevelLetsTheLastCitysMusicGoAndKeepsItsOwn) {
    game::LevelSelection::LevelSelect = 1;
    game::MissionSelection::MissionSelect = 1;
    game::AnimationManager::isSkipped = false;
    e.load("level1");
    e->runFor(1);  // the music plays
    std::weak_ptr<const ClipSamples> first = AudioClip::load("city1Music").samples();
    ASSERT_FALSE(first.expired());
    ASSERT_GT(first.lock()->samples.size() * sizeof(float), platform::AudioModule::kKeptClipBytes)
        << "a city's music is more than the budget for clips nobody holds";

    game::LevelSelection::LevelSelect = 2;
    e.load("level2");
    e->runFor(1);
    EXPECT_TRUE(first.expired()) << "level 1's music is still decoded in level 2";
    std::weak_ptr<const ClipSamples> second = AudioClip::load("city2Music").samples();
    e->runFor(1);
    EXPECT_FALSE(second.expired()) << "level 2 plays its own music";
}

TEST(AudioModuleRecord, AHoursLongSessionKeepsOnlyTheLatestSoundsPlayed) {
    test::TestEngine e;
    e->addModule(std::make_unique<platform::AudioModule>("dummy"));
    platform::AudioModule& audio = *e->module<platform::AudioModule>();
    AudioClip tick = AudioClip::load("tick");
    AudioClip hum = AudioClip::load("hum");
    const std::size_t limit = platform::AudioModule::kPlayedRecordLimit;
    for (std::size_t i = 0; i < 3 * limit; ++i) {
        audio.play(i % 2 == 0 ? tick : hum, 0.1f);
        audio.stop(audio.play(tick, 0.1f));
    }
    audio.play(hum);
    EXPECT_LE(audio.played().size(), limit);
    EXPECT_GE(audio.played().size(), limit / 2);
    EXPECT_EQ(audio.played().back().clip, "hum") << "the latest sound is the last one";
    EXPECT_TRUE(audio.playedSince("hum", audio.played().size() - 1));
}
