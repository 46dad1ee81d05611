#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/replay/ByteReader.h"
#include "platform/replay/ByteWriter.h"
#include "platform/replay/ReplayFormat.h"

namespace platform {

/// Turns the pieces of a replay into bytes and back. Frames are written one after another and
/// lean on what came before (a text seen once is a small number after that; a frame's length is
/// "as the last one" or the difference in microseconds), so one codec reads or writes a whole
/// file in order.
///
/// A frame begins with a varint of flags: bits 0-1 say how its length is stored (the same as
/// the previous frame, the engine's frame step, a difference of whole microseconds from the
/// previous such frame, or the exact double), bit 2 input events follow, bit 3 clicks, bit 4 a
/// scene change, bit 5 background-load views, bit 6 a checkpoint. Events take one byte of kind
/// and flags, then their values; a screen coordinate that is a whole number is a varint,
/// anything else its exact float.
class ReplayCodec {
public:
    explicit ReplayCodec(double frameStep = 1.0 / 60.0) : frameStep_(frameStep) {}

    static void writeHeader(ByteWriter& out, const ReplayHeader& header);
    static bool readHeader(ByteReader& in, ReplayHeader& header);

    void writeFrame(ByteWriter& out, const ReplayFrame& frame);
    bool readFrame(ByteReader& in, ReplayFrame& frame);

    static void writeCheckpoint(ByteWriter& out, const Checkpoint& checkpoint);
    static bool readCheckpoint(ByteReader& in, Checkpoint& checkpoint);

    static void writeEnd(ByteWriter& out, const ReplayEnd& end);
    static bool readEnd(ByteReader& in, ReplayEnd& end);

    /// Frame lengths a window run rounds to whole microseconds, so they store in two bytes.
    static double toMicroseconds(double seconds);

private:
    void writeString(ByteWriter& out, const std::string& s);
    bool readString(ByteReader& in, std::string& s);
    static void writeCoordinate(ByteWriter& out, float v);
    static float readCoordinate(ByteReader& in);

    double frameStep_;
    double lastDelta_ = -1;
    std::int64_t lastMicros_ = 0;
    std::unordered_map<std::string, std::uint32_t> written_;
    std::vector<std::string> read_;
};

}  // namespace platform
