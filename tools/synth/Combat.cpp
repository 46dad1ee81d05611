// Gunfire, hits, explosions and fire. Each sound is built from the layers a listener picks apart
// without knowing it: a transient that says what happened, a body that says how big, and a tail
// that says where (the street, a wall, the air).
#include <cmath>
#include <cstdint>
#include <vector>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

using Shape = BlepOscillator::Shape;

/// One energy bolt of the robot: a falling "pew" with a wobble, a zip of noise on the front
/// and a low punch, so it feels strong and cannot be taken for the gangsters' guns.
void playZap(Track& track, int64_t start, double velocity, double hz, uint64_t seed) {
    constexpr double kLength = 0.24;
    Rng rng(seed);
    BlepOscillator saw(Shape::Saw, rng.unit());
    BlepOscillator square(Shape::Pulse, rng.unit(), 0.5);
    SineOscillator wobble(rng.unit());
    SineOscillator punch;
    Svf toneFilter;
    Svf zipFilter;
    render(track, start, kLength, [&](double t) {
        double f = hz * (0.16 + 0.84 * std::exp(-t / 0.03));
        double fm = 1.0 + 0.2 * wobble.next(f * 1.5, kSr);
        double tone = 0.55 * saw.next(f * fm, kSr) + 0.45 * square.next(0.5 * f, kSr);
        tone = toneFilter.lowPass(tone, 900.0 + 9000.0 * std::exp(-t / 0.025), 1.6, kSr) *
               std::exp(-t / 0.065);
        double zip = zipFilter.highPass(rng.bipolar(), 4500.0, 0.7, kSr) * std::exp(-t / 0.005);
        double low = punch.next(55.0 + 200.0 * std::exp(-t / 0.012), kSr) * std::exp(-t / 0.05);
        return velocity * smoothRamp(t / 0.0005) * tailFade(t, kLength) *
               (0.75 * tone + 0.3 * zip + 0.9 * low);
    });
}

// ---------------------------------------------------------------------------------------------
// The clips.

Track makeBulletShot() {
    Track track(0, false);
    playGunshot(track, 0, 1.0, 1.0, 0xB0117001);
    saturate(track.samples(), 2.0);
    return track;
}

Track makeRobotShot() {
    constexpr uint64_t kSeed = 0x50B07002;
    // Three bolts in quick succession, each a step lower: one volley, heard as one burst.
    Track track(0, false);
    const double bolts[][3] = {{0.0, 1.0, 2400.0}, {0.055, 0.8, 2150.0}, {0.11, 0.68, 1900.0}};
    for (int i = 0; i < 3; ++i) {
        playZap(track, secondsToFrames(bolts[i][0]), bolts[i][1], bolts[i][2], seedFor(kSeed, i));
    }
    saturate(track.samples(), 1.6);
    addReverb(track, 0.45, 0.4, 0.18, 0.35);
    return track;
}

Track makeBulletImpact() {
    constexpr uint64_t kSeed = 0x1A9AC703;
    Track track(0, false);
    Rng rng(kSeed);
    // The crack of the hit, a short knock of the surface, a faint metallic ring and chips.
    playGrain(track, 0, 1.4, 3800.0, 0.0035, seedFor(kSeed, 1));
    playThud(track, 0, 0.5, 190.0, 0.018, seedFor(kSeed, 2));
    playMetalRing(track, 0, 0.22, 2380.0, 0.07, seedFor(kSeed, 3));
    for (int i = 0; i < 7; ++i) {
        double at = 0.008 + 0.12 * rng.unit() * rng.unit();
        double level = 0.25 + 0.35 * rng.unit();
        playGrain(track, secondsToFrames(at), level, 2000.0 + 4500.0 * rng.unit(),
                  0.0015 + 0.003 * rng.unit(), seedFor(kSeed, 10 + i));
    }
    saturate(track.samples(), 1.4);
    return track;
}

Track makeExplosion() {
    constexpr uint64_t kSeed = 0xE8B10704;
    Track track(0, false);
    Rng rng(kSeed);

    // The blast: a broadband burst whose top closes over half a second.
    {
        Rng noise(seedFor(kSeed, 1));
        Svf filter;
        constexpr double kLength = 1.4;
        render(track, 0, kLength, [&](double t) {
            double cutoff = 400.0 + 7000.0 * std::exp(-t / 0.12);
            double x = filter.lowPass(noise.bipolar(), cutoff, 0.8, kSr);
            return 2.2 * smoothRamp(t / 0.002) * std::exp(-t / 0.4) * tailFade(t, kLength) * x;
        });
    }
    // The boom: a falling sine under a rolling brown rumble that lasts the longest.
    {
        Rng noise(seedFor(kSeed, 2));
        SineOscillator boom;
        OnePole brown;
        Svf rumbleFilter;
        SineOscillator roll(0.3);
        constexpr double kLength = 2.8;
        render(track, 0, kLength, [&](double t) {
            // Not below about 45 Hz: lower would be lost on a phone and only eat headroom.
            double tone = boom.next(45.0 + 95.0 * std::exp(-t / 0.06), kSr) * std::exp(-t / 0.4);
            double r = brown.lowPass(noise.bipolar(), 300.0, kSr);
            r = rumbleFilter.lowPass(r, 70.0 + 500.0 * std::exp(-t / 0.25), 0.9, kSr);
            double rolling = 1.0 + 0.3 * roll.next(3.3, kSr);
            return smoothRamp(t / 0.004) * tailFade(t, kLength) *
                   (1.0 * tone + 4.0 * rolling * r * std::exp(-t / 0.9));
        });
    }
    // The crack on the front, and a second, smaller burst (the fuel tank) a moment later.
    playGrain(track, 0, 2.0, 3000.0, 0.004, seedFor(kSeed, 3));
    playThud(track, secondsToFrames(0.26), 0.45, 70.0, 0.12, seedFor(kSeed, 4));
    {
        Rng noise(seedFor(kSeed, 5));
        Svf filter;
        const int64_t at = secondsToFrames(0.26);
        render(track, at, 0.6, [&](double t) {
            double x =
                filter.lowPass(noise.bipolar(), 300.0 + 3000.0 * std::exp(-t / 0.05), 0.8, kSr);
            return 0.45 * smoothRamp(t / 0.003) * std::exp(-t / 0.12) * tailFade(t, 0.6) * x;
        });
    }
    // Debris raining down: dense at first and thinning out. Mostly gravel and glass, some
    // tinkling metal, a few heavy chunks.
    for (int i = 0; i < 80; ++i) {
        double u = rng.unit();
        double at = 0.12 + 2.1 * u * u;
        double level = (0.3 + 0.7 * rng.unit()) * std::exp(-at / 0.9);
        double kind = rng.unit();
        const int64_t frame = secondsToFrames(at);
        const uint64_t seed = seedFor(kSeed, 100 + i);
        if (kind < 0.68) {
            playGrain(track, frame, 0.5 * level, 1500.0 + 5000.0 * rng.unit(),
                      0.002 + 0.006 * rng.unit(), seed);
        } else if (kind < 0.9) {
            playMetalRing(track, frame, 0.12 * level, 1800.0 + 2600.0 * rng.unit(),
                          0.03 + 0.05 * rng.unit(), seed);
        } else {
            playThud(track, frame, 0.35 * level, 90.0 + 90.0 * rng.unit(), 0.03, seed);
        }
    }
    saturate(track.samples(), 2.2);
    addReverb(track, 0.8, 0.5, 0.3, 1.2);
    return track;
}

Track makeFireLoop() {
    constexpr uint64_t kSeed = 0xF12E7005;
    constexpr double kSeconds = 4.0;
    Track track(secondsToFrames(kSeconds), true);
    // The roar: brown noise, breathing with slow flickers whose rates are whole multiples of the
    // loop's, so the flicker lines up across the seam as well.
    {
        Rng noise(seedFor(kSeed, 1));
        OnePole brown;
        Svf body;
        Svf breath;
        renderBed(track, 0.5, [&](double t) {
            double w = 2.0 * kPi * t / kSeconds;
            double flicker = 1.0 + 0.3 * std::sin(3.0 * w + 0.4) + 0.2 * std::sin(7.0 * w + 2.1) +
                             0.12 * std::sin(13.0 * w + 4.0);
            double n = noise.bipolar();
            double roar = body.lowPass(brown.lowPass(n, 500.0, kSr), 380.0, 0.9, kSr);
            double air = breath.bandPass(n, 900.0 + 250.0 * std::sin(5.0 * w), 0.8, kSr);
            return flicker * (3.0 * roar + 0.35 * air);
        });
    }
    // The crackle: pops of burning paint and plastic, now and then a cluster of them.
    Rng rng(kSeed);
    uint64_t event = 100;
    for (int i = 0; i < 70; ++i) {
        double at = kSeconds * rng.unit();
        int cluster = rng.unit() < 0.25 ? 2 + static_cast<int>(3.0 * rng.unit()) : 1;
        double level = 0.25 + 1.2 * rng.unit() * rng.unit();
        for (int c = 0; c < cluster; ++c) {
            double offset = c * (0.006 + 0.02 * rng.unit());
            playGrain(track, secondsToFrames(at + offset), level * (c == 0 ? 1.0 : 0.6),
                      1400.0 + 5000.0 * rng.unit(), 0.0008 + 0.0025 * rng.unit(),
                      seedFor(kSeed, event++));
        }
    }
    return track;
}

Track makeCarHit() {
    constexpr uint64_t kSeed = 0xCA2A1706;
    Track track(0, false);
    Rng rng(kSeed);
    // The thump of two masses, the crunch of folding sheet metal, and panels ringing after.
    playThud(track, 0, 1.0, 75.0, 0.09, seedFor(kSeed, 1));
    {
        Rng noise(seedFor(kSeed, 2));
        Svf band;
        double gate = 1.0;
        constexpr double kLength = 0.35;
        render(track, 0, kLength, [&](double t) {
            // Crunch: noise chopped by a random gate, like metal giving way in steps.
            if (noise.unit() < 0.004) {
                gate = 0.2 + 0.8 * noise.unit();
            }
            double x = band.bandPass(noise.bipolar(), 1300.0 - 600.0 * t, 0.9, kSr);
            return 0.9 * gate * smoothRamp(t / 0.001) * std::exp(-t / 0.08) * tailFade(t, kLength) *
                   x;
        });
    }
    playMetalRing(track, secondsToFrames(0.004), 0.3, 420.0, 0.18, seedFor(kSeed, 3));
    playMetalRing(track, secondsToFrames(0.012), 0.18, 1130.0, 0.1, seedFor(kSeed, 4));
    for (int i = 0; i < 10; ++i) {
        double at = 0.02 + 0.3 * rng.unit() * rng.unit();
        playGrain(track, secondsToFrames(at), 0.15 + 0.2 * rng.unit(), 2500.0 + 4000.0 * rng.unit(),
                  0.002 + 0.004 * rng.unit(), seedFor(kSeed, 10 + i));
    }
    saturate(track.samples(), 2.0);
    addReverb(track, 0.4, 0.5, 0.12, 0.4);
    return track;
}

Track makePlayerHurt() {
    constexpr uint64_t kSeed = 0x4D27A707;
    Track track(0, false);
    // A punch in the low mids, and a short falling buzz that says "that was you".
    playThud(track, 0, 0.9, 130.0, 0.05, seedFor(kSeed, 1));
    playGrain(track, 0, 0.6, 2600.0, 0.006, seedFor(kSeed, 2));
    {
        Rng rng(seedFor(kSeed, 3));
        BlepOscillator buzz(Shape::Pulse, rng.unit(), 0.35);
        Svf filter;
        constexpr double kLength = 0.26;
        render(track, 0, kLength, [&](double t) {
            double f = 200.0 + 170.0 * std::exp(-t / 0.06);
            double x = filter.lowPass(buzz.next(f, kSr), 1900.0, 1.0, kSr);
            return 0.5 * smoothRamp(t / 0.003) * std::exp(-t / 0.09) * tailFade(t, kLength) * x;
        });
    }
    saturate(track.samples(), 1.5);
    return track;
}

Track makeEnemyDown() {
    constexpr uint64_t kSeed = 0xE4E3D708;
    Track track(0, false);
    // A rising fifth onto a bright power chord with bells on top: short, clearly a reward, and
    // high enough to cut through the explosion that usually comes with it.
    playBrass(track, 0, 0.06, 76, 0.55, 0.08, 0.0, seedFor(kSeed, 1));
    const int64_t land = secondsToFrames(0.09);
    const double chord[] = {71, 78, 83, 88};
    for (int i = 0; i < 4; ++i) {
        playBrass(track, land, 0.3, chord[i], i == 3 ? 0.5 : 0.38, 0.35, i == 3 ? 0.12 : 0.0,
                  seedFor(kSeed, 10 + i));
    }
    playBell(track, land, 95, 0.3, 0.25);
    playBell(track, land + secondsToFrames(0.06), 100, 0.2, 0.22);
    playKick(track, land, 0.35, seedFor(kSeed, 20));
    addReverb(track, 0.55, 0.45, 0.2, 0.5);
    return track;
}

// The robot's five guns. Each has to be told apart with the eyes closed, over the engine and the
// music: the pistol a dry single crack, the submachine gun a tight snap short enough to repeat
// ten times a second, the shotgun a wide boom with the pump after it, the rifle a supersonic
// crack with a long echo down the street, the rocket a thump and a hiss that flies away.

Track makeGunPistol() {
    constexpr uint64_t kSeed = 0x6A501009;
    Track track(0, false);
    playGunshot(track, 0, 1.0, 0.7, seedFor(kSeed, 1));
    // The slide going back and the case hitting the road.
    playGrain(track, secondsToFrames(0.03), 0.35, 3200.0, 0.004, seedFor(kSeed, 2));
    playMetalRing(track, secondsToFrames(0.16), 0.08, 3900.0, 0.025, seedFor(kSeed, 3));
    saturate(track.samples(), 1.8);
    addReverb(track, 0.35, 0.5, 0.12, 0.25);
    return track;
}

Track makeGunSmg() {
    constexpr uint64_t kSeed = 0x5A61100A;
    Track track(0, false);
    // Short and bright: the next round comes 0.1 s later and must not smear into this one.
    Rng noise(seedFor(kSeed, 1));
    Svf crackFilter;
    Svf bodyFilter;
    SineOscillator thump(0.2);
    constexpr double kLength = 0.12;
    render(track, 0, kLength, [&](double t) {
        double n = noise.bipolar();
        double crack = crackFilter.highPass(n, 3000.0, 0.7, kSr) * std::exp(-t / 0.002);
        double body = bodyFilter.bandPass(n, 1400.0 + 2500.0 * std::exp(-t / 0.008), 0.9, kSr) *
                      std::exp(-t / 0.018);
        double low = thump.next(90.0 + 120.0 * std::exp(-t / 0.006), kSr) * std::exp(-t / 0.02);
        return smoothRamp(t / 0.0003) * tailFade(t, kLength) *
               (1.2 * crack + 1.1 * body + 0.5 * low);
    });
    playMetalRing(track, secondsToFrames(0.01), 0.06, 2900.0, 0.012, seedFor(kSeed, 2));
    saturate(track.samples(), 2.2);
    return track;
}

Track makeGunShotgun() {
    constexpr uint64_t kSeed = 0x540A100B;
    Track track(0, false);
    // Two blasts a hair apart make the shot wide; the pump racks back and forth after it.
    playGunshot(track, 0, 1.0, 1.5, seedFor(kSeed, 1));
    playGunshot(track, secondsToFrames(0.004), 0.6, 1.3, seedFor(kSeed, 2));
    playThud(track, 0, 0.8, 60.0, 0.09, seedFor(kSeed, 3));
    playThud(track, secondsToFrames(0.34), 0.3, 240.0, 0.015, seedFor(kSeed, 4));
    playGrain(track, secondsToFrames(0.34), 0.45, 2300.0, 0.006, seedFor(kSeed, 5));
    playThud(track, secondsToFrames(0.45), 0.35, 200.0, 0.015, seedFor(kSeed, 6));
    playGrain(track, secondsToFrames(0.45), 0.55, 2700.0, 0.007, seedFor(kSeed, 7));
    saturate(track.samples(), 2.4);
    addReverb(track, 0.55, 0.45, 0.2, 0.5);
    return track;
}

Track makeGunRifle() {
    constexpr uint64_t kSeed = 0x21F1100C;
    Track track(0, false);
    // The crack of the round breaking the sound barrier comes first and bright, the gun's
    // report under it, and the street throws it back twice.
    playGrain(track, 0, 2.0, 5200.0, 0.0018, seedFor(kSeed, 1));
    playGunshot(track, secondsToFrames(0.002), 1.0, 1.25, seedFor(kSeed, 2));
    playGunshot(track, secondsToFrames(0.19), 0.22, 1.4, seedFor(kSeed, 3));
    playGunshot(track, secondsToFrames(0.41), 0.1, 1.5, seedFor(kSeed, 4));
    // The bolt.
    playMetalRing(track, secondsToFrames(0.5), 0.1, 1700.0, 0.03, seedFor(kSeed, 5));
    saturate(track.samples(), 2.0);
    addReverb(track, 0.8, 0.4, 0.3, 0.9);
    return track;
}

Track makeGunRocket() {
    constexpr uint64_t kSeed = 0x20C4100D;
    Track track(0, false);
    // The kick of the launch, then the motor's hiss, rising as it lights and falling away as
    // the rocket leaves.
    playThud(track, 0, 1.0, 55.0, 0.12, seedFor(kSeed, 1));
    playGunshot(track, 0, 0.5, 1.5, seedFor(kSeed, 2));
    {
        Rng noise(seedFor(kSeed, 3));
        Svf hissFilter;
        Svf roarFilter;
        SineOscillator flutter(0.1);
        constexpr double kLength = 1.1;
        render(track, 0, kLength, [&](double t) {
            double n = noise.bipolar();
            double away = std::exp(-t / 0.35);
            double hiss = hissFilter.bandPass(n, 2600.0 + 1800.0 * std::exp(-t / 0.25), 0.8, kSr);
            double roar = roarFilter.lowPass(n, 300.0 + 900.0 * away, 0.9, kSr);
            double wobble = 1.0 + 0.25 * flutter.next(23.0, kSr);
            return smoothRamp(t / 0.05) * tailFade(t, kLength) * away * wobble *
                   (0.55 * hiss + 1.3 * roar);
        });
    }
    saturate(track.samples(), 1.8);
    addReverb(track, 0.6, 0.5, 0.22, 0.6);
    return track;
}

}  // namespace

void addCombatRecipes(std::vector<ClipRecipe>& out) {
    // Levels: the player's own weapon and the big moments on top; the enemies' guns and hits,
    // which come often and from all sides, a little under; the fire is a bed.
    out.push_back({"bulletShot", kSampleRate, -6.0, makeBulletShot});
    out.push_back({"robotShot", kSampleRate, -3.0, makeRobotShot});
    out.push_back({"gunPistol", kSampleRate, -4.0, makeGunPistol});
    out.push_back({"gunSmg", kSampleRate, -8.0, makeGunSmg});
    out.push_back({"gunShotgun", kSampleRate, -3.0, makeGunShotgun});
    out.push_back({"gunRifle", kSampleRate, -3.0, makeGunRifle});
    out.push_back({"gunRocket", kSampleRate, -3.0, makeGunRocket});
    out.push_back({"bulletImpact", kSampleRate, -8.0, makeBulletImpact});
    out.push_back({"explosion", kSampleRate, -3.0, makeExplosion});
    out.push_back({"fireLoop", kSampleRate, -12.0, makeFireLoop});
    out.push_back({"carHit", kSampleRate, -4.0, makeCarHit});
    out.push_back({"playerHurt", kSampleRate, -6.0, makePlayerHurt});
    out.push_back({"enemyDown", kSampleRate, -5.0, makeEnemyDown});
}

}  // namespace synth
