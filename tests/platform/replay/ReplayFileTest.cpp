// The replay file on its own: what goes in comes out exactly, and no damage goes unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/replay/ByteWriter.h"
#include "platform/replay/ReplayCodec.h"
#include "platform/replay/ReplayFile.h"

namespace {

using platform::Checkpoint;
using platform::GamepadStick;
using platform::InputEvent;
using platform::Key;
using platform::ReplayFile;
using platform::ReplayFrame;
using platform::TouchPhase;

InputEvent key(Key k, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = k;
    e.down = down;
    return e;
}

InputEvent touch(int id, TouchPhase phase, glm::vec2 at) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.id = id;
    e.phase = phase;
    e.position = at;
    return e;
}

// For the kinds that carry a pair of numbers: pointer place, stick deflection or screen size all
// travel in position. Leaving button out keeps it empty, which is a different thing from false, a
// button that is up.
InputEvent of(InputEvent::Kind kind, glm::vec2 value, std::optional<bool> button = {},
              GamepadStick stick = GamepadStick::Left) {
    InputEvent e;
    e.kind = kind;
    e.position = value;
    e.button = button;
    e.stick = stick;
    return e;
}

// A short ride with one of everything a frame can hold.
ReplayFile sample() {
    ReplayFile f;
    f.header.buildLabel = "moto-pursuit test";
    // Fills all eight bytes with different values, so a lost or swapped byte would change the
    // number.
    f.header.buildBinary = 0x1234567890abcdefull;
    f.header.contentHash = 42;
    f.header.contentFiles = 7;
    f.header.scripted = true;
    f.header.screen = {1280, 720};
    f.header.startScene = "level1";
    f.header.statics = {{"GamePlay.targetCount", "0"}, {"LevelSelection.LevelSelect", "3"}};
    f.header.prefs = {{"CashPref", -1500}, {"LevelOpen", 4}};
    f.header.scriptName = "ride.txt";
    f.header.scriptText = "scene level1\nhold Up 2\n";
    const double step = f.header.frameStep;
    // The steps and values are picked to be hard to keep: a third has no exact binary form, one
    // frame takes no time at all, 2147483647 is the largest 32-bit signed id, and -0.0 and 1e30
    // would not survive rounding to a fixed number of decimals. The three pointer events cover
    // button down, up and not given.
    const std::vector<std::pair<double, std::vector<InputEvent>>> frames = {
        {step, {}},
        {step, {key(Key::Up, true), key(Key::Back, false)}},
        {0.016667, {touch(0, TouchPhase::Began, {960, 540})}},
        {0.016667, {touch(0, TouchPhase::Moved, {960.25f, -3.5f})}},
        {0.017012, {touch(2147483647, TouchPhase::Ended, {-0.0f, 1e30f})}},
        {1.0 / 3.0, {of(InputEvent::Kind::Pointer, {10, 20}, true)}},
        {0.0,
         {of(InputEvent::Kind::Pointer, {11, 21}, false), of(InputEvent::Kind::Pointer, {1, 2})}},
        {step, {of(InputEvent::Kind::Stick, {0.70710677f, -1}, {}, GamepadStick::Right)}},
        {step, {of(InputEvent::Kind::Screen, {1920, 1080}), of(InputEvent::Kind::Reset, {})}},
    };
    for (const auto& [delta, events] : frames) {
        ReplayFrame frame;
        frame.delta = delta;
        frame.events = events;
        f.frames.push_back(frame);
    }
    // Indexes count from 0 while the tests' messages count frames from 1, so this is frame 3. The
    // extras are spread over separate frames, leaving others without them, so both the present and
    // the absent case are written.
    f.frames[2].clicks = {"Canvas/Briefing/Play"};
    f.frames[3].clicks = {"Canvas/Briefing/Play", "Canvas/Pause/Resume"};
    f.frames[4].scene.emplace("level1", 0);
    f.frames[5].loads = {{1, 0.6f, false, false}, {2, 0.9f, true, false}};
    Checkpoint c;
    c.stateHash = 0xfeedfacecafebeefull;
    // Entries with parts and entries with an empty list stand side by side, so a reader that
    // mishandles a zero count loses its place.
    c.appeared = {{0x1111, {1, 2, 3}}, {0xffff, {}}};
    c.gone = {3, 17};
    c.changed = {{0, 0xabcd, {{1, 5}, {4, 6}}}, {9, 0x0102, {}}};
    f.frames[6].checkpoint = c;
    // Taken from the list itself, so the end record agrees with the frames however many are added
    // above.
    f.end.frames = f.frames.size();
    f.end.watchFrom = 4;
    f.end.final = c;
    return f;
}

void expectSame(const Checkpoint& a, const Checkpoint& b) {
    EXPECT_EQ(a.stateHash, b.stateHash);
    // The lengths must match before the loop indexes both lists; on a mismatch the ASSERT leaves
    // this helper and the calling test goes on.
    ASSERT_EQ(a.appeared.size(), b.appeared.size());
    for (std::size_t i = 0; i < a.appeared.size(); ++i) {
        EXPECT_EQ(a.appeared[i].digest, b.appeared[i].digest);
        EXPECT_EQ(a.appeared[i].parts, b.appeared[i].parts);
    }
    EXPECT_EQ(a.gone, b.gone);
    ASSERT_EQ(a.changed.size(), b.changed.size());
    for (std::size_t i = 0; i < a.changed.size(); ++i) {
        EXPECT_EQ(a.changed[i].id, b.changed[i].id);
        EXPECT_EQ(a.changed[i].digest, b.changed[i].digest);
        EXPECT_EQ(a.changed[i].parts, b.changed[i].parts);
    }
}

TEST(ReplayFile, WhatIsWrittenIsReadBackExactly) {
    const ReplayFile in = sample();
    ReplayFile out;
    std::string error;
    // Goes through bytes in memory, with "sample" standing where a file name would, so no file is
    // needed.
    ASSERT_TRUE(ReplayFile::parse(in.serialize(), "sample", out, error)) << error;
    EXPECT_EQ(out.header.buildLabel, in.header.buildLabel);
    EXPECT_EQ(out.header.buildBinary, in.header.buildBinary);
    EXPECT_EQ(out.header.contentHash, in.header.contentHash);
    EXPECT_TRUE(out.header.scripted);
    EXPECT_EQ(out.header.screen, in.header.screen);
    EXPECT_EQ(out.header.startScene, "level1");
    EXPECT_EQ(out.header.statics, in.header.statics);
    EXPECT_EQ(out.header.prefs, in.header.prefs);
    EXPECT_EQ(out.header.scriptText, in.header.scriptText);
    ASSERT_EQ(out.frames.size(), in.frames.size());
    for (std::size_t i = 0; i < in.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const ReplayFrame& a = in.frames[i];
        const ReplayFrame& b = out.frames[i];
        EXPECT_EQ(a.delta, b.delta);  // exactly: a replay steps by the very same doubles
        ASSERT_EQ(a.events.size(), b.events.size());
        for (std::size_t k = 0; k < a.events.size(); ++k) {
            EXPECT_TRUE(a.events[k] == b.events[k]) << "event " << k;
            // Equality treats -0.0 and 0.0 as the same number, so the sign is compared separately;
            // the touch in frame 5 has an x of -0.0.
            EXPECT_EQ(std::signbit(a.events[k].position.x), std::signbit(b.events[k].position.x));
        }
        EXPECT_EQ(a.clicks, b.clicks);
        EXPECT_EQ(a.scene, b.scene);
        EXPECT_EQ(a.loads, b.loads);
        // Must hold before the checkpoints are compared, because both are dereferenced once the
        // first is known to be there.
        ASSERT_EQ(a.checkpoint.has_value(), b.checkpoint.has_value());
        if (a.checkpoint) {
            expectSame(*a.checkpoint, *b.checkpoint);
        }
    }
    EXPECT_EQ(out.end.frames, in.end.frames);
    EXPECT_EQ(out.end.watchFrom, 4u);
    expectSame(out.end.final, in.end.final);
}

TEST(ReplayFile, EveryChangedByteIsRefusedWithOneLine) {
    const std::vector<std::uint8_t> good = sample().serialize();
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The lowest bit, the highest bit and all eight bits of the byte. XOR with a value other
        // than zero always alters it, so no copy can equal the good file by chance.
        for (std::uint8_t flip : {0x01, 0x80, 0xff}) {
            std::vector<std::uint8_t> bad = good;
            bad[at] ^= flip;
            ReplayFile out;
            std::string error;
            ASSERT_FALSE(ReplayFile::parse(bad, "ride.mpreplay", out, error))
                << "byte " << at << " ^ " << int(flip) << " went unnoticed";
            EXPECT_EQ(error.find('\n'), std::string::npos);
            // A search that may match only at position 0 is a test for how the text starts: the
            // message has to open with the name passed to parse().
            EXPECT_EQ(error.rfind("ride.mpreplay ", 0), 0u) << error;
        }
    }
}

TEST(ReplayFile, AFileCutShortIsRefusedAsTruncated) {
    const ReplayFile f = sample();
    const std::vector<std::uint8_t> good = f.serialize();
    // Tries each shorter length, from no bytes at all to one byte missing, so cuts fall inside
    // sections as well as between them.
    for (std::size_t size = 0; size < good.size(); ++size) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        ReplayFile out;
        std::string error;
        ASSERT_FALSE(ReplayFile::parse(cut, "ride.mpreplay", out, error)) << size << " bytes";
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // What a recording killed before its end leaves: whole frame blocks and no end.
    platform::ByteWriter end;
    // Encodes the end record again and wraps it as a section to learn its size, so the cut below
    // stays right if the record's layout changes. This relies on the end being the last section in
    // the file.
    platform::ReplayCodec::writeEnd(end, f.end);
    const std::size_t endSize =
        ReplayFile::section(platform::replay_format::kEnd, end.bytes()).size();
    std::vector<std::uint8_t> noEnd(good.begin(), good.end() - static_cast<long>(endSize));
    ReplayFile out;
    std::string error;
    ASSERT_FALSE(ReplayFile::parse(noEnd, "ride.mpreplay", out, error));
    // The frame number is the count of frames in sample(); adding one there changes this text too.
    EXPECT_EQ(error,
              "ride.mpreplay ends after frame 9: the recording was cut short (the game "
              "stopped before it was closed)");
}

TEST(ReplayFile, SomethingElseIsNotTakenForAReplay) {
    ReplayFile out;
    std::string error;
    EXPECT_FALSE(ReplayFile::parse({'{', '}', '\n'}, "notes.json", out, error));
    EXPECT_EQ(error, "notes.json is not a replay file");
    std::vector<std::uint8_t> future = sample().serialize();
    // Byte 8 is where the format number starts. The message expected below names the format and
    // not damage, so parse() has to look at the number before it judges the rest of the bytes.
    future[8] = 9;
    EXPECT_FALSE(ReplayFile::parse(future, "new.mpreplay", out, error));
    EXPECT_EQ(error, "new.mpreplay is a replay of format 9; this build reads format 1");
    EXPECT_FALSE(ReplayFile::read("/no/such/file.mpreplay", out, error));
    // Just the beginning is compared, leaving the message free to go on after the path.
    EXPECT_EQ(error.rfind("cannot read /no/such/file.mpreplay", 0), 0u) << error;
}

}  // namespace
