/*
 * Translates headers, frames, checkpoints and the end record to and from compact bytes. Frames do
 * not stand alone: a time step may refer to the one before, and a string to a table that grows as
 * strings are met. Writer and reader keep the same state in step, so frames must be read from the
 * first one on, in written order, with an equal frameStep_. lastDelta_ and lastMicros_ serve both
 * directions, so one codec should either write or read a stream. Damage is reported through the
 * ByteReader's ok flag.
 */
#include "platform/replay/ReplayCodec.h"

#include <cmath>

namespace platform {
namespace {

// One of these fills the two lowest bits of a frame's flags and says how its delta is stored; the
// bits above tell which sections follow.
enum DeltaKind : std::uint64_t { kSame = 0, kStep = 1, kMicros = 2, kExact = 3 };
constexpr std::uint64_t kHasEvents = 1 << 2;
constexpr std::uint64_t kHasClicks = 1 << 3;
constexpr std::uint64_t kHasScene = 1 << 4;
constexpr std::uint64_t kHasLoads = 1 << 5;
constexpr std::uint64_t kHasCheckpoint = 1 << 6;
// Covers bits 0 to 6. A new flag needs a wider mask, or readFrame refuses the frame; it would also
// push the flags varint past 127 and so to two bytes.
constexpr std::uint64_t kKnownFlags = (1 << 7) - 1;

// Bounds on what a file may claim, so a damaged count cannot ask for gigabytes.
constexpr std::uint64_t kMaxItems = 1 << 20;
constexpr std::uint64_t kMaxParts = 1 << 16;

// A coordinate that is a whole number within this range is stored as a varint.
constexpr float kWholeLimit = 1 << 22;

}  // namespace

// Gives the same double that readFrame rebuilds from whole microseconds, so a delta rounded here
// can use the short kMicros form: 0.0166667 becomes 16667 / 1e6 = 0.016667.
double ReplayCodec::toMicroseconds(double seconds) {
    return static_cast<double>(std::llround(seconds * 1e6)) / 1e6;
}

// The order of the fields is the format, with no names or tags between them, so a change here
// needs the same change in readHeader.
void ReplayCodec::writeHeader(ByteWriter& out, const ReplayHeader& h) {
    out.text(h.buildLabel);
    out.u64(h.buildBinary);
    out.u64(h.contentHash);
    out.varint(h.contentFiles);
    out.u8(static_cast<std::uint8_t>((h.scripted ? 1 : 0) | (h.recordedHeadless ? 2 : 0)));
    out.f64(h.frameStep);
    // A negative size would become a huge unsigned number; it is stored as 0, which readHeader
    // refuses.
    out.varint(static_cast<std::uint64_t>(std::max(h.screen.x, 0)));
    out.varint(static_cast<std::uint64_t>(std::max(h.screen.y, 0)));
    out.varint(h.checkpointInterval);
    out.text(h.startScene);
    out.varint(h.statics.size());
    for (const auto& [name, value] : h.statics) {
        out.text(name);
        out.text(value);
    }
    out.varint(h.prefs.size());
    for (const auto& [key, value] : h.prefs) {
        out.text(key);
        out.svarint(value);
    }
    out.text(h.scriptName);
    out.text(h.scriptText);
    out.svarint(h.recordedAt);
}

// The reader must hold the header and nothing else: bytes left over make this false even when the
// fields are good. After a failure h may be partly filled.
bool ReplayCodec::readHeader(ByteReader& in, ReplayHeader& h) {
    h.buildLabel = in.text(4096);
    h.buildBinary = in.u64();
    h.contentHash = in.u64();
    h.contentFiles = in.varint();
    std::uint8_t flags = in.u8();
    h.scripted = (flags & 1) != 0;
    h.recordedHeadless = (flags & 2) != 0;
    h.frameStep = in.f64();
    h.screen.x = static_cast<int>(in.count(1 << 16));
    h.screen.y = static_cast<int>(in.count(1 << 16));
    h.checkpointInterval = static_cast<std::uint32_t>(in.count(1 << 20));
    h.startScene = in.text(4096);
    std::uint64_t statics = in.count(kMaxItems);
    h.statics.clear();
    // Testing ok() each time stops at the first damage; without it a wrong count could append up
    // to 1048576 empty entries.
    for (std::uint64_t i = 0; i < statics && in.ok(); ++i) {
        std::string name = in.text(4096);
        std::string value = in.text();
        h.statics.emplace_back(std::move(name), std::move(value));
    }
    std::uint64_t prefs = in.count(kMaxItems);
    h.prefs.clear();
    for (std::uint64_t i = 0; i < prefs && in.ok(); ++i) {
        std::string key = in.text(4096);
        std::int64_t value = in.svarint();
        // Checked while still 64 bits wide, because the cast to int would quietly change a value
        // that does not fit.
        if (value < INT32_MIN || value > INT32_MAX) {
            in.fail();
        }
        h.prefs.emplace_back(std::move(key), static_cast<int>(value));
    }
    h.scriptName = in.text(4096);
    h.scriptText = in.text();
    h.recordedAt = in.svarint();
    // The range is tested in the positive and then negated so that NaN, which fails both
    // comparisons, is refused too.
    if (!(h.frameStep > 0 && h.frameStep <= 1) || h.checkpointInterval == 0 || h.screen.x <= 0 ||
        h.screen.y <= 0) {
        in.fail();
    }
    return in.ok() && in.atEnd();
}

// A string's first use stores the next free index and the text, later uses the index alone: "A",
// "B", "A" becomes 0 "A", 1 "B", 0.
void ReplayCodec::writeString(ByteWriter& out, const std::string& s) {
    auto it = written_.find(s);
    if (it != written_.end()) {
        out.varint(it->second);
        return;
    }
    // Taken before the insertion, so it equals the position readString gives the string in read_.
    auto index = static_cast<std::uint32_t>(written_.size());
    written_.emplace(s, index);
    out.varint(index);
    out.text(s);
}

bool ReplayCodec::readString(ByteReader& in, std::string& s) {
    std::uint64_t index = in.varint();
    if (index < read_.size()) {
        s = read_[static_cast<std::size_t>(index)];
        return in.ok();
    }
    // Indices are handed out without gaps, so one equal to the table's size announces a new string
    // and a larger one is damage.
    if (index != read_.size()) {
        in.fail();
        return false;
    }
    s = in.text(4096);
    read_.push_back(s);
    return in.ok();
}

// A whole number becomes an even tag, its zigzag value doubled: 5 gives 10, then 20, and -3 gives
// 5, then 10. Anything else gets the tag 1 and its four raw bytes.
void ReplayCodec::writeCoordinate(ByteWriter& out, float v) {
    // Below 2^22 a float holds whole numbers exactly, so the cast back loses nothing. Negative
    // zero passes the floor test but would return as plain zero, so it takes the exact form.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < kWholeLimit &&
        !(v == 0 && std::signbit(v))) {
        out.varint(static_cast<std::uint64_t>((static_cast<std::int64_t>(v) << 1) ^
                                              (static_cast<std::int64_t>(v) >> 63))
                   << 1);
        return;
    }
    out.varint(1);
    out.f32(v);
}

float ReplayCodec::readCoordinate(ByteReader& in) {
    std::uint64_t tag = in.varint();
    if ((tag & 1) == 0) {
        std::uint64_t z = tag >> 1;
        auto whole = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
        return static_cast<float>(whole);
    }
    // The only odd tag written is 1.
    if (tag != 1) {
        in.fail();
        return 0;
    }
    return in.f32();
}

// Tries the forms of the delta from cheapest to dearest, taking a short one only if it gives back
// an equal double; kExact spends eight bytes on the rest. With lastMicros_ at 16667, a delta of
// 0.01667 is stored as 3.
void ReplayCodec::writeFrame(ByteWriter& out, const ReplayFrame& f) {
    std::uint64_t flags = 0;
    std::int64_t micros = std::llround(f.delta * 1e6);
    if (f.delta == lastDelta_) {
        flags = kSame;
    } else if (f.delta == frameStep_) {
        flags = kStep;
    } else if (static_cast<double>(micros) / 1e6 == f.delta && micros >= 0) {
        flags = kMicros;
    } else {
        flags = kExact;
    }
    if (!f.events.empty()) {
        flags |= kHasEvents;
    }
    if (!f.clicks.empty()) {
        flags |= kHasClicks;
    }
    if (f.scene) {
        flags |= kHasScene;
    }
    if (!f.loads.empty()) {
        flags |= kHasLoads;
    }
    if (f.checkpoint) {
        flags |= kHasCheckpoint;
    }
    out.varint(flags);
    if ((flags & 3) == kMicros) {
        out.svarint(micros - lastMicros_);
        // Moves only on kMicros frames, as in readFrame. Updating it for other kinds on one side
        // would shift the later kMicros times.
        lastMicros_ = micros;
    } else if ((flags & 3) == kExact) {
        out.f64(f.delta);
    }
    // Kept for all four kinds, so kSame can repeat a delta however it was stored.
    lastDelta_ = f.delta;

    if (flags & kHasEvents) {
        out.varint(f.events.size());
        for (const InputEvent& e : f.events) {
            // The kind fills the low three bits of the head byte and the event's details the bits
            // above, so a key going down adds 8.
            auto kind = static_cast<std::uint8_t>(e.kind);
            switch (e.kind) {
                case InputEvent::Kind::Key:
                    out.u8(static_cast<std::uint8_t>(kind | (e.down ? 8 : 0)));
                    out.u8(static_cast<std::uint8_t>(e.key));
                    break;
                case InputEvent::Kind::Touch:
                    out.u8(static_cast<std::uint8_t>(kind | (static_cast<int>(e.phase) << 3)));
                    out.svarint(e.id);
                    writeCoordinate(out, e.position.x);
                    writeCoordinate(out, e.position.y);
                    break;
                case InputEvent::Kind::Pointer: {
                    // Keeps three cases apart: 0 for no button state, 1 for false, 2 for true.
                    int button = !e.button ? 0 : (*e.button ? 2 : 1);
                    out.u8(static_cast<std::uint8_t>(kind | (button << 3)));
                    writeCoordinate(out, e.position.x);
                    writeCoordinate(out, e.position.y);
                    break;
                }
                case InputEvent::Kind::Stick:
                    out.u8(
                        static_cast<std::uint8_t>(kind | (e.stick == GamepadStick::Right ? 8 : 0)));
                    writeCoordinate(out, e.position.x);
                    writeCoordinate(out, e.position.y);
                    break;
                case InputEvent::Kind::Screen:
                    out.u8(kind);
                    // The fraction is dropped, and negatives become 0 before the unsigned cast.
                    out.varint(static_cast<std::uint64_t>(std::max(e.position.x, 0.0f)));
                    out.varint(static_cast<std::uint64_t>(std::max(e.position.y, 0.0f)));
                    break;
                case InputEvent::Kind::Reset:
                    out.u8(kind);
                    break;
            }
        }
    }
    if (flags & kHasClicks) {
        out.varint(f.clicks.size());
        for (const std::string& c : f.clicks) {
            writeString(out, c);
        }
    }
    if (flags & kHasScene) {
        writeString(out, f.scene->first);
        out.svarint(f.scene->second);
    }
    if (flags & kHasLoads) {
        out.varint(f.loads.size());
        for (const LoadView& l : f.loads) {
            out.varint(l.serial);
            out.u8(static_cast<std::uint8_t>((l.prepared ? 1 : 0) | (l.failed ? 2 : 0)));
            out.f32(l.progress);
        }
    }
    if (flags & kHasCheckpoint) {
        writeCheckpoint(out, *f.checkpoint);
    }
}

// Follows writeFrame section by section. After a failure f may be partly filled and the string
// table or time state may have moved on, so decoding cannot be resumed at this frame.
bool ReplayCodec::readFrame(ByteReader& in, ReplayFrame& f) {
    f = ReplayFrame{};
    std::uint64_t flags = in.varint();
    // An unknown bit may announce a section whose length cannot be told, so nothing after it could
    // be placed.
    if ((flags & ~kKnownFlags) != 0) {
        in.fail();
        return false;
    }
    switch (flags & 3) {
        case kSame:
            // Accepted deltas are not negative, so a negative value here did not come from an
            // earlier frame and there is nothing to repeat.
            if (lastDelta_ < 0) {
                in.fail();
                return false;
            }
            f.delta = lastDelta_;
            break;
        case kStep:
            f.delta = frameStep_;
            break;
        case kMicros:
            lastMicros_ += in.svarint();
            f.delta = static_cast<double>(lastMicros_) / 1e6;
            break;
        default:
            f.delta = in.f64();
            break;
    }
    // The negated test catches NaN as well. It must come before the delta is stored, or a kSame
    // frame could repeat a bad one.
    if (!(f.delta >= 0) || !std::isfinite(f.delta)) {
        in.fail();
        return false;
    }
    lastDelta_ = f.delta;

    if (flags & kHasEvents) {
        std::uint64_t n = in.count(kMaxItems);
        // count() has capped n by now, so the reservation cannot grow to whatever the file claims.
        f.events.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
            std::uint8_t head = in.u8();
            InputEvent e;
            std::uint8_t kind = head & 7;
            std::uint8_t extra = head >> 3;
            // Checked before the cast, so the switch meets no value beyond Reset.
            if (kind > static_cast<std::uint8_t>(InputEvent::Kind::Reset)) {
                in.fail();
                break;
            }
            e.kind = static_cast<InputEvent::Kind>(kind);
            switch (e.kind) {
                case InputEvent::Kind::Key: {
                    e.down = (extra & 1) != 0;
                    std::uint8_t key = in.u8();
                    if (key >= static_cast<std::uint8_t>(Key::Count) || extra > 1) {
                        in.fail();
                    }
                    e.key = static_cast<Key>(key);
                    break;
                }
                case InputEvent::Kind::Touch:
                    if (extra > static_cast<std::uint8_t>(TouchPhase::Canceled)) {
                        in.fail();
                    }
                    e.phase = static_cast<TouchPhase>(extra);
                    e.id = static_cast<int>(in.svarint());
                    e.position.x = readCoordinate(in);
                    e.position.y = readCoordinate(in);
                    break;
                case InputEvent::Kind::Pointer:
                    if (extra > 2) {
                        in.fail();
                    }
                    if (extra != 0) {
                        e.button = extra == 2;
                    }
                    e.position.x = readCoordinate(in);
                    e.position.y = readCoordinate(in);
                    break;
                case InputEvent::Kind::Stick:
                    if (extra > 1) {
                        in.fail();
                    }
                    e.stick = extra ? GamepadStick::Right : GamepadStick::Left;
                    e.position.x = readCoordinate(in);
                    e.position.y = readCoordinate(in);
                    break;
                case InputEvent::Kind::Screen:
                    e.position.x = static_cast<float>(in.count(1 << 16));
                    e.position.y = static_cast<float>(in.count(1 << 16));
                    break;
                case InputEvent::Kind::Reset:
                    break;
            }
            // An event that failed a check above is still appended; callers must go by the
            // returned value, not by what f holds.
            f.events.push_back(e);
        }
    }
    if (flags & kHasClicks) {
        std::uint64_t n = in.count(kMaxItems);
        for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
            std::string s;
            readString(in, s);
            f.clicks.push_back(std::move(s));
        }
    }
    if (flags & kHasScene) {
        std::string name;
        readString(in, name);
        auto index = static_cast<int>(in.svarint());
        f.scene.emplace(std::move(name), index);
    }
    if (flags & kHasLoads) {
        std::uint64_t n = in.count(kMaxItems);
        for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
            LoadView l;
            l.serial = in.varint();
            std::uint8_t b = in.u8();
            l.prepared = (b & 1) != 0;
            l.failed = (b & 2) != 0;
            l.progress = in.f32();
            f.loads.push_back(l);
        }
    }
    if (flags & kHasCheckpoint) {
        f.checkpoint.emplace();
        // The result can be ignored because a failure stays in the reader and shows in ok() below.
        readCheckpoint(in, *f.checkpoint);
    }
    return in.ok();
}

// Ids and part indices are stored as gaps, so each list must ascend: ids 3, 7, 8 become 3, 4, 1.
// With 8 before 7 the gap would wrap to 4294967295, and readCheckpoint would refuse the sum.
void ReplayCodec::writeCheckpoint(ByteWriter& out, const Checkpoint& c) {
    out.u64(c.stateHash);
    out.varint(c.appeared.size());
    for (const Checkpoint::Appeared& a : c.appeared) {
        out.u16(a.digest);
        out.varint(a.parts.size());
        for (std::uint16_t d : a.parts) {
            out.u16(d);
        }
    }
    out.varint(c.gone.size());
    std::uint32_t last = 0;
    for (std::uint32_t id : c.gone) {
        out.varint(id - last);
        last = id;
    }
    out.varint(c.changed.size());
    last = 0;
    for (const Checkpoint::Change& ch : c.changed) {
        out.varint(ch.id - last);
        last = ch.id;
        out.u16(ch.digest);
        out.varint(ch.parts.size());
        // Part indices belong to one object, so their gaps start again from zero for each change.
        std::uint32_t lastPart = 0;
        for (const auto& [part, digest] : ch.parts) {
            out.varint(part - lastPart);
            lastPart = part;
            out.u16(digest);
        }
    }
}

bool ReplayCodec::readCheckpoint(ByteReader& in, Checkpoint& c) {
    c = Checkpoint{};
    c.stateHash = in.u64();
    std::uint64_t n = in.count(kMaxItems);
    for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
        Checkpoint::Appeared a;
        a.digest = in.u16();
        std::uint64_t parts = in.count(kMaxParts);
        for (std::uint64_t k = 0; k < parts && in.ok(); ++k) {
            a.parts.push_back(in.u16());
        }
        c.appeared.push_back(std::move(a));
    }
    n = in.count(kMaxItems);
    // Summed in 64 bits so that a total just past UINT32_MAX is seen, where 32 bits would wrap to
    // a small, believable id.
    std::uint64_t id = 0;
    for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
        id += in.varint();
        if (id > UINT32_MAX) {
            in.fail();
        }
        c.gone.push_back(static_cast<std::uint32_t>(id));
    }
    n = in.count(kMaxItems);
    // The changed ids start again from zero, as in writeCheckpoint, and do not continue from the
    // last id gone.
    id = 0;
    for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
        Checkpoint::Change ch;
        id += in.varint();
        if (id > UINT32_MAX) {
            in.fail();
        }
        ch.id = static_cast<std::uint32_t>(id);
        ch.digest = in.u16();
        std::uint64_t parts = in.count(kMaxParts);
        std::uint64_t part = 0;
        for (std::uint64_t k = 0; k < parts && in.ok(); ++k) {
            part += in.varint();
            if (part > UINT32_MAX) {
                in.fail();
            }
            ch.parts.emplace_back(static_cast<std::uint32_t>(part), in.u16());
        }
        c.changed.push_back(std::move(ch));
    }
    return in.ok();
}

// Ends with a whole checkpoint in the same form as those inside frames, so its ids continue the
// same count.
void ReplayCodec::writeEnd(ByteWriter& out, const ReplayEnd& end) {
    out.varint(end.frames);
    out.varint(end.watchFrom);
    writeCheckpoint(out, end.final);
}

bool ReplayCodec::readEnd(ByteReader& in, ReplayEnd& end) {
    end.frames = in.varint();
    end.watchFrom = in.varint();
    readCheckpoint(in, end.final);
    // Trailing bytes count as damage, so the reader must cover the end record alone.
    return in.ok() && in.atEnd();
}

}  // namespace platform
