// AudioSource in scenes: what plays on load, one-shots, the main clip's controls, and sources
// that go away.
#include <gtest/gtest.h>

#include <memory>

#include "helpers/TestEngine.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/TypeRegistry.h"

using platform::AudioClip;
using platform::AudioModule;
using platform::AudioSource;

namespace {

// A headless engine with sound: the dummy driver, voices on the frame clock.
struct SoundEngine {
    test::TestEngine e;
    // Borrowed pointer: the engine owns the module, so this is good only as long as `e` lives.
    AudioModule* audio = nullptr;

    SoundEngine() {
        // The types have to be registered before a test loads a scene, or the name AudioSource in
        // the scene file would match no type.
        platform::registerAudioTypes();
        e->addModule(std::make_unique<AudioModule>());
        audio = e->module<AudioModule>();
    }
    // The path must name an object in the loaded scene that carries an AudioSource, since both
    // lookups are dereferenced to give a reference.
    AudioSource& source(const char* path) {
        platform::SceneObject* o = e->world().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<AudioSource>();
    }
};

}  // namespace

TEST(AudioSource, PlayOnAwakeMusicIsInTheRecordOnceTheSceneHasLoadedAndKeepsLooping) {
    SoundEngine s;
    s.e.load("audio_source");
    // The load alone makes this entry, with no step run. It is an ASSERT because the next line
    // indexes the record.
    ASSERT_EQ(s.audio->played().size(), 1u);
    const platform::PlayedSound& music = s.audio->played()[0];
    EXPECT_EQ(music.clip, "hum");
    EXPECT_FALSE(music.oneShot);
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(music.source, "Level/Music");
    // The second argument is an index into the record: from 0 the search meets the one hum entry,
    // from 1 it starts past the end.
    EXPECT_TRUE(s.audio->playedSince("hum", 0));
    EXPECT_FALSE(s.audio->playedSince("hum", 1));

    AudioSource& src = s.source("Level/Music");
    EXPECT_FLOAT_EQ(src.volume, 0.5f);
    // Without looping the voice would have run out after 0.5 s, so still playing here shows that
    // the loop flag reached the mixer.
    s.e->runFor(2.0);  // four times the clip's length
    EXPECT_TRUE(src.isPlaying());
    // Pause holds it, play() restarts it (and records it again), stop ends it.
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    src.unPause();
    EXPECT_TRUE(src.isPlaying());
    src.play();
    EXPECT_EQ(s.audio->played().size(), 2u);
    EXPECT_EQ(s.audio->liveVoices(), 1u) << "the restart replaced the voice";
    src.stop();
    EXPECT_FALSE(src.isPlaying());
}

TEST(AudioSource, OneShotsOverlapAreRecordedAndEndAfterTheirLengthEvenWhileTheGameIsPaused) {
    SoundEngine s;
    s.e.load("audio_source");
    AudioSource& sfx = s.source("Sfx");
    AudioClip tick = AudioClip::load("tick");  // 0.1 s
    EXPECT_FALSE(sfx.isPlaying());
    sfx.playOneShot(tick);
    sfx.playOneShot(tick, 0.5f);
    // The first entry is the music from the scene load, so the two ticks sit at indexes 1 and 2.
    ASSERT_EQ(s.audio->played().size(), 3u);
    EXPECT_EQ(s.audio->played()[2].clip, "tick");
    EXPECT_TRUE(s.audio->played()[2].oneShot);
    EXPECT_EQ(s.audio->played()[2].source, "Sfx");
    EXPECT_TRUE(sfx.isPlaying());
    EXPECT_EQ(s.audio->liveVoices(), 3u);

    // With the time scale at zero game time stands still, yet the ticks must run out: 0.05 s is
    // half their length, and the further 0.1 s makes 0.15 s, past the end at 0.1 s.
    s.e->time().setTimeScale(0);
    s.e->runFor(0.05);
    EXPECT_TRUE(sfx.isPlaying());
    s.e->runFor(0.1);
    EXPECT_FALSE(sfx.isPlaying()) << "sound runs on real time, not game time";
    EXPECT_EQ(s.audio->liveVoices(), 1u) << "only the music is left";

    // stop() ends the main clip and leaves a one-shot alone.
    AudioSource& music = s.source("Level/Music");
    // isPlaying() counts one-shots as well as the main clip, so it stays true after stop() until
    // the tick has run its 0.1 s.
    music.playOneShot(tick);
    music.stop();
    EXPECT_TRUE(music.isPlaying());
    s.e->runFor(0.15);
    EXPECT_FALSE(music.isPlaying());
}

TEST(AudioSource, ASceneNamingAMissingClipIsRefusedWithTheFieldInTheMessage) {
    SoundEngine s;
    std::string error;
    EXPECT_FALSE(s.e->scenes().loadNow("audio_missing_clip", error));
    // The parts are looked for one by one, so the wording between them may change as long as the
    // message gives the scene file, object, field, clip name and the path tried.
    for (const char* part : {"audio_missing_clip.json", "\"Music\"", "AudioSource.clip",
                             "\"noSuchClip\"", "scenes/audio/noSuchClip.wav"}) {
        EXPECT_NE(error.find(part), std::string::npos) << part << " missing in: " << error;
    }
    EXPECT_TRUE(s.audio->played().empty());
}

TEST(AudioSource, DisablingOrDestroyingASourceSilencesItAndReenablingPlaysOnAwakeAgain) {
    SoundEngine s;
    s.e.load("audio_source");
    AudioSource& music = s.source("Level/Music");
    // A one-shot of the 0.5 s clip, with no frame run before the object goes inactive, so it can't
    // have ended by itself when the voices are counted.
    music.playOneShot(AudioClip::load("hum"));
    EXPECT_EQ(s.audio->liveVoices(), 2u);

    // The parent is switched off, not the source's own object, so this also covers the change
    // reaching a child.
    s.e->world().findPath("Level")->setActive(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(s.audio->liveVoices(), 0u) << "one-shots stop with their source";
    music.play();  // refused while inactive, with a line
    EXPECT_TRUE(s.e.logged("AUDIO: \"Level/Music\" AudioSource.play while inactive"));
    // Still the two entries from the load and the one-shot: a refused play() leaves no record.
    EXPECT_EQ(s.audio->played().size(), 2u);

    s.e->world().findPath("Level")->setActive(true);
    EXPECT_TRUE(music.isPlaying());
    // The third entry is the main clip started again by play on awake; the one-shot does not come
    // back.
    EXPECT_EQ(s.audio->played().size(), 3u);

    // Button bindings and messages reach the main clip by operation name.
    platform::SceneObject& musicObject = music.object();
    EXPECT_EQ(s.e->sendMessage(musicObject, "Stop"), 1);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(s.e->sendMessage(musicObject, "Play"), 1);
    EXPECT_EQ(s.audio->played().size(), 4u);

    // Destruction waits for the end of the frame, so the step must come before the voices are
    // counted. After it, `music` and `musicObject` refer to a destroyed object and must not be
    // used.
    s.e->world().destroy(musicObject);
    s.e->step();
    EXPECT_EQ(s.audio->liveVoices(), 0u);
    s.e->step();  // the source is gone from the module's list: nothing dangles
}

TEST(AudioSource, PitchSetsHowFastItsVoicesRunAndAChangeReachesVoicesAlreadyPlaying) {
    SoundEngine s;
    s.e.load("audio_source");
    AudioSource& sfx = s.source("Sfx");
    AudioClip tick = AudioClip::load("tick");  // 0.1 s
    ASSERT_TRUE(platform::TypeRegistry::instance().find("AudioSource")->findField("pitch"));

    // The pitch is set before the one-shot starts. At pitch 1 the tick would still be sounding at
    // 0.07 s.
    sfx.pitch = 2;
    sfx.playOneShot(tick);
    s.e->runFor(0.07);
    EXPECT_FALSE(sfx.isPlaying()) << "an octave up, the tick lasts 0.05 s";

    sfx.pitch = 1;
    sfx.playOneShot(tick);
    // One frame at pitch 1 first, so the change below meets a voice that is already running.
    s.e->step();
    sfx.pitch = 0.5f;  // slowed while it plays: now it lasts about 0.2 s
    // At half speed 0.14 s uses up only 0.07 s of the clip, where pitch 1 would have finished it.
    // The next 0.1 s brings that to 0.12 s, past its end.
    s.e->runFor(0.14);
    EXPECT_TRUE(sfx.isPlaying());
    s.e->runFor(0.1);
    EXPECT_FALSE(sfx.isPlaying());
}
