// The mixing function on plain buffers: where a wrong index or a missed end shows up as noise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioMixer.h"

using platform::AudioClip;
using platform::AudioMixer;
using platform::MixCommand;
using platform::VoiceId;

namespace {

using Kind = MixCommand::Kind;

// A clip whose left channel holds `left(i)` and right channel `right(i)` at frame i.
template <class L, class R>
AudioClip makeClip(std::size_t frames, L left, R right) {
    std::vector<float> s;
    for (std::size_t i = 0; i < frames; ++i) {
        s.push_back(left(i));
        s.push_back(right(i));
    }
    return AudioClip::fromSamples("test", std::move(s));
}

void start(AudioMixer& m, VoiceId id, const AudioClip& clip, float volume, bool loop = false) {
    m.apply(MixCommand{Kind::Start, id, clip.samples(), volume, loop});
}

void send(AudioMixer& m, Kind kind, VoiceId id, float volume = 0, bool loop = false) {
    m.apply(MixCommand{kind, id, nullptr, volume, loop});
}

struct Buffer {
    std::vector<float> samples;
    std::vector<VoiceId> ended;
    float left(std::size_t frame) const { return samples[frame * 2]; }
    float right(std::size_t frame) const { return samples[frame * 2 + 1]; }
};

Buffer mix(AudioMixer& m, std::size_t frames) {
    // Stale values in the buffer must be overwritten, not added to.
    Buffer b{std::vector<float>(frames * 2, 7.0f), {}};
    m.mix(b.samples.data(), frames, b.ended);
    return b;
}

}  // namespace

TEST(AudioMixer, OverlappingVoicesAddUpWithTheirOwnVolumesPerChannel) {
    AudioClip a = makeClip(
        100, [](std::size_t) { return 0.2f; }, [](std::size_t) { return -0.1f; });
    AudioClip b = makeClip(
        100, [](std::size_t i) { return 0.001f * i; },
        [](std::size_t i) { return 0.3f - 0.001f * i; });
    AudioMixer m;
    start(m, 1, a, 1.0f);
    start(m, 2, b, 0.5f);
    Buffer out = mix(m, 60);
    for (std::size_t i = 0; i < 60; ++i) {
        ASSERT_FLOAT_EQ(out.left(i), 0.2f + 0.5f * 0.001f * i) << "frame " << i;
        ASSERT_FLOAT_EQ(out.right(i), -0.1f + 0.5f * (0.3f - 0.001f * i)) << "frame " << i;
    }
    EXPECT_TRUE(out.ended.empty());
    // The second buffer carries on from frame 60 of both clips.
    out = mix(m, 10);
    EXPECT_FLOAT_EQ(out.left(0), 0.2f + 0.5f * 0.060f);
    EXPECT_EQ(m.voiceCount(), 2u);
}

TEST(AudioMixer, AClipEndsInTheBufferItRunsOutInAndLeavesSilenceAfter) {
    AudioClip shortClip = makeClip(
        30, [](std::size_t) { return 0.25f; }, [](std::size_t) { return 0.25f; });
    AudioClip longClip = makeClip(
        200, [](std::size_t) { return 0.1f; }, [](std::size_t) { return 0.1f; });
    AudioMixer m;
    start(m, 1, shortClip, 1.0f);
    start(m, 2, longClip, 1.0f);
    Buffer out = mix(m, 50);
    EXPECT_FLOAT_EQ(out.left(29), 0.35f);
    EXPECT_FLOAT_EQ(out.left(30), 0.1f) << "nothing past the last frame of the short clip";
    EXPECT_FLOAT_EQ(out.right(49), 0.1f);
    EXPECT_EQ(out.ended, std::vector<VoiceId>{1});
    out = mix(m, 10);
    EXPECT_TRUE(out.ended.empty()) << "an ended voice is reported once";
    EXPECT_FALSE(m.hasVoice(1));

    // A clip that ends exactly on a buffer boundary is reported with that buffer.
    AudioMixer exact;
    start(exact, 5, shortClip, 1.0f);
    EXPECT_EQ(mix(exact, 30).ended, std::vector<VoiceId>{5});
}

TEST(AudioMixer, ALoopWrapsToItsFirstFrameAcrossBuffersUntilLoopIsCleared) {
    // Seven frames valued by their index: a missed or doubled frame at the wrap shows at once.
    AudioClip clip = makeClip(
        7, [](std::size_t i) { return 0.01f * i; }, [](std::size_t i) { return -0.01f * i; });
    AudioMixer m;
    start(m, 1, clip, 1.0f, true);
    std::vector<float> heard;
    for (std::size_t size : {5u, 9u, 1u, 13u}) {
        Buffer out = mix(m, size);
        EXPECT_TRUE(out.ended.empty());
        for (std::size_t i = 0; i < size; ++i) {
            heard.push_back(out.left(i));
            ASSERT_FLOAT_EQ(out.right(i), -out.left(i));
        }
    }
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_FLOAT_EQ(heard[i], 0.01f * (i % 7)) << "frame " << i;
    }
    // 28 frames played: the next pass starts at frame 0. Clearing loop lets this pass finish.
    send(m, Kind::SetLoop, 1, 0, false);
    Buffer out = mix(m, 10);
    EXPECT_FLOAT_EQ(out.left(6), 0.06f);
    EXPECT_FLOAT_EQ(out.left(7), 0.0f);
    EXPECT_EQ(out.ended, std::vector<VoiceId>{1});
}

TEST(AudioMixer, StopAndPauseFadeInsteadOfCuttingAndPauseHoldsThePlace) {
    AudioClip steady = makeClip(
        100000, [](std::size_t) { return 0.5f; }, [](std::size_t) { return 0.5f; });
    const std::size_t fade = AudioMixer::kFadeFrames;
    const float maxStep = 0.5f / fade + 1e-6f;

    AudioMixer m;
    start(m, 1, steady, 1.0f);
    EXPECT_FLOAT_EQ(mix(m, 10).left(9), 0.5f);
    send(m, Kind::Stop, 1);
    Buffer out = mix(m, fade + 20);
    float last = 0.5f;
    for (std::size_t i = 0; i < fade + 20; ++i) {
        ASSERT_LE(out.left(i), last) << "frame " << i;
        ASSERT_LE(last - out.left(i), maxStep) << "a jump this size clicks; frame " << i;
        last = out.left(i);
    }
    EXPECT_GT(out.left(0), 0.0f);
    EXPECT_FLOAT_EQ(out.left(fade), 0.0f);
    EXPECT_EQ(out.ended, std::vector<VoiceId>{1});

    start(m, 2, steady, 1.0f);
    mix(m, 100);
    send(m, Kind::Pause, 2);
    mix(m, fade + 50);
    std::size_t held = m.position(2);
    EXPECT_EQ(held, 100 + fade) << "the place moves only while fading out";
    Buffer paused = mix(m, 500);
    EXPECT_FLOAT_EQ(paused.left(499), 0.0f);
    EXPECT_TRUE(paused.ended.empty());
    EXPECT_EQ(m.position(2), held);
    send(m, Kind::Resume, 2);
    Buffer resumed = mix(m, fade + 10);
    EXPECT_LE(resumed.left(0), maxStep) << "comes back with a fade, not a jump";
    EXPECT_FLOAT_EQ(resumed.left(fade + 5), 0.5f);

    // A volume change glides too.
    send(m, Kind::SetVolume, 2, 0.2f);
    Buffer softer = mix(m, fade);
    EXPECT_LE(0.5f - softer.left(0), maxStep);
    EXPECT_FLOAT_EQ(softer.left(fade - 1), 0.1f);
}

TEST(AudioMixer, TheSumIsSoftLimitedBelowFullScale) {
    struct Case {
        float in;
        float low, high;
    };
    const float knee = AudioMixer::kLimitKnee;
    for (const Case& c : std::vector<Case>{{0.0f, 0.0f, 0.0f},
                                           {0.5f, 0.5f, 0.5f},
                                           {-knee, -knee, -knee},
                                           {0.9f, knee, 0.9f},
                                           {1.8f, 0.95f, 1.0f},
                                           {-1.8f, -1.0f, -0.95f},
                                           {50.0f, 0.999f, 1.0f},
                                           {NAN, 0.0f, 0.0f}}) {
        float out = AudioMixer::limit(c.in);
        EXPECT_GE(out, c.low) << c.in;
        EXPECT_LE(out, c.high) << c.in;
    }
    // Rising input never gives falling output (that would be distortion of its own).
    float previous = AudioMixer::limit(0.0f);
    for (float x = 0.01f; x < 4.0f; x += 0.01f) {
        float y = AudioMixer::limit(x);
        ASSERT_GE(y, previous) << x;
        previous = y;
    }
    // Three loud voices together stay inside full scale.
    AudioClip loud = makeClip(
        50, [](std::size_t) { return 0.9f; }, [](std::size_t) { return -0.9f; });
    AudioMixer m;
    for (VoiceId id = 1; id <= 3; ++id) {
        start(m, id, loud, 1.0f);
    }
    Buffer out = mix(m, 50);
    EXPECT_LE(out.left(10), 1.0f);
    EXPECT_GT(out.left(10), 0.95f);
    EXPECT_GE(out.right(10), -1.0f);
}

TEST(AudioMixer, PitchReadsTheClipFasterOrSlowerWithInterpolationAcrossALoopSeam) {
    // Frames valued by their index, so every output names the point of the clip it came from.
    AudioClip ramp = makeClip(
        8, [](std::size_t i) { return 0.1f * i; }, [](std::size_t i) { return -0.1f * i; });
    auto pitched = [](float pitch) {
        MixCommand c{Kind::Start, 1, nullptr, 1.0f, false};
        c.pitch = pitch;
        return c;
    };

    // An octave up: every other frame, and done in half the time.
    AudioMixer up;
    MixCommand c = pitched(2.0f);
    c.clip = ramp.samples();
    up.apply(c);
    Buffer out = mix(up, 6);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_FLOAT_EQ(out.left(i), 0.2f * i) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(out.left(4), 0.0f);
    EXPECT_EQ(out.ended, std::vector<VoiceId>{1});

    // An octave down on a loop: the halfway points, and from the last frame back towards frame 0
    // rather than into silence or past the end.
    AudioMixer down;
    c = pitched(0.5f);
    c.clip = ramp.samples();
    c.loop = true;
    down.apply(c);
    out = mix(down, 20);
    for (std::size_t i = 0; i < 20; ++i) {
        std::size_t at = (i / 2) % 8;
        float expected = i % 2 == 0 ? 0.1f * at : (at == 7 ? 0.35f : 0.1f * at + 0.05f);
        ASSERT_FLOAT_EQ(out.left(i), expected) << "frame " << i;
        ASSERT_FLOAT_EQ(out.right(i), -expected) << "frame " << i;
    }
    EXPECT_TRUE(out.ended.empty());

    // A change mid-play carries on from where the read point is; NaN plays as recorded and a
    // wild rate is held to the bound.
    c = pitched(0);
    c.kind = Kind::SetPitch;
    c.pitch = 1.0f;
    down.apply(c);
    EXPECT_FLOAT_EQ(mix(down, 1).left(0), 0.2f);
    EXPECT_FLOAT_EQ(AudioMixer::clampPitch(NAN), 1.0f);
    EXPECT_FLOAT_EQ(AudioMixer::clampPitch(100.0f), AudioMixer::kMaxPitch);
    EXPECT_FLOAT_EQ(AudioMixer::clampPitch(-1.0f), AudioMixer::kMinPitch);
}
