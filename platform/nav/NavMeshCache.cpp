/*
 * Stores baked navigation tiles on disk so that an unchanged scene need not be baked again. key()
 * hashes the bake's input; write() saves the bytes from encode() under that key, and read() loads
 * a file for decode(), which hands out tiles only once its checks have passed. A file is a 40-byte
 * header followed by grid values and tiles, each tile padded to four bytes. Numbers are stored as
 * they lie in memory, so both sides must share byte order, field order and widths.
 */
#include "platform/nav/NavMeshCache.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "platform/core/TextFile.h"
#include "platform/nav/NavHasher.h"
#include "platform/nav/NavMesh.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'M', 'P', 'N', 'A', 'V', 'M', 'S', 'H'};
// The magic is at 0, the format version at 8, Detour's version at 12, the key at 16, the payload
// length at 24 and the checksum at 32. encode() patches the last two by offset, so a new header
// field shifts those numbers as well.
constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kChecksumAt = 32;
// Far above any real scene; a length field beyond it is damage, not a mesh.
constexpr std::uint64_t kMaxPayload = 1ull << 31;
// 268,435,456 bytes, less than kMaxPayload, so for files read() stops at this limit first.
constexpr std::size_t kMaxFileBytes = 256u << 20;

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    // T must be a plain type of fixed width without padding, since its bytes go out unchanged;
    // callers cast counts for this reason.
    template <class T>
    void put(const T& v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    // Pads the whole buffer to a multiple of four. Everything written before a tile is already
    // such a multiple, so this agrees with Reader::getBytes, which rounds the tile's own length: 5
    // bytes take up 8 in both.
    void putBytes(const std::vector<std::uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
};

// Refers to the caller's vector, which must outlive it. at_ must not pass the end: the bounds
// tests subtract it from the size, and the unsigned result would wrap to a huge number.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& b, std::size_t at) : bytes_(b), at_(at) {}
    template <class T>
    bool get(T& v) {
        if (bytes_.size() - at_ < sizeof(T)) {
            return false;
        }
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool getBytes(std::size_t n, std::vector<std::uint8_t>& out) {
        if (bytes_.size() - at_ < n) {
            return false;
        }
        out.assign(bytes_.begin() + long(at_), bytes_.begin() + long(at_ + n));
        at_ += (n + 3) & ~std::size_t(3);
        // Data may end without its padding. With 5 bytes left and n = 5, the step of 8 would put
        // at_ 3 past the end.
        at_ = std::min(at_, bytes_.size());
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_;
};

// Skips bytes 32 to 39, the checksum's own field, so the sum is the same before and after it is
// filled in. Needs at least kHeaderSize bytes, or the second length wraps.
std::uint64_t checksum(const std::vector<std::uint8_t>& bytes) {
    NavHasher h;
    h.add(bytes.data(), kChecksumAt);
    h.add(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    return h.digest();
}

}  // namespace

// Everything that changes the baked result has to be hashed here. A bake setting left out would
// let decode() return Hit for tiles made with its old value.
std::uint64_t NavMeshCache::key(const NavGeometry& g, const NavBakeSettings& s) {
    NavHasher h;
    h.addValue(kFormatVersion);
    h.addValue(std::uint32_t(DT_NAVMESH_VERSION));
    for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                    s.agentMaxSlope, s.minRegionArea, s.mergeRegionArea, s.edgeMaxLength,
                    s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError}) {
        h.addValue(v);
    }
    h.addValue(std::int32_t(s.regions));
    h.addValue(std::int32_t(s.tileSize));
    // The count marks where the boxes end, so box floats cannot pass for the data that follows.
    h.addValue(std::uint64_t(g.boxes.size()));
    for (const NavGeometry::Box& b : g.boxes) {
        const float f[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
        h.add(f, sizeof(f));
    }
    h.addVector(g.vertices);
    h.addVector(g.triangles);
    return h.digest();
}

std::vector<std::uint8_t> NavMeshCache::encode(std::uint64_t key, const NavMeshTiles& t) {
    Writer w;
    w.bytes.insert(w.bytes.end(), std::begin(kMagic), std::end(kMagic));
    w.put(kFormatVersion);
    w.put(std::uint32_t(DT_NAVMESH_VERSION));
    w.put(key);
    w.put(std::uint64_t(0));  // payload length, filled in below
    w.put(std::uint64_t(0));  // checksum
    for (float v : t.origin) {
        w.put(v);
    }
    w.put(t.tileWidth);
    w.put(t.tileHeight);
    w.put(std::int32_t(t.maxTiles));
    w.put(std::int32_t(t.maxPolys));
    w.put(std::int32_t(t.polygons));
    w.put(std::int32_t(t.vertices));
    w.put(std::uint32_t(t.tiles.size()));
    for (const auto& tile : t.tiles) {
        // The unpadded size is stored; a 5-byte tile takes 4 + 5 + 3 = 12 bytes.
        w.put(std::uint32_t(tile.size()));
        w.putBytes(tile);
    }
    const std::uint64_t length = w.bytes.size() - kHeaderSize;
    std::memcpy(w.bytes.data() + 24, &length, sizeof(length));
    // Comes after the length is patched in, because the checksum covers that field too.
    const std::uint64_t sum = checksum(w.bytes);
    std::memcpy(w.bytes.data() + kChecksumAt, &sum, sizeof(sum));
    // bytes is a member, so a plain return would copy the buffer.
    return std::move(w.bytes);
}

NavMeshCache::Read NavMeshCache::decode(const std::vector<std::uint8_t>& bytes, std::uint64_t key,
                                        NavMeshTiles& out, std::string& why) {
    out = NavMeshTiles{};
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        why = "not a navigation cache file";
        return Read::Refused;
    }
    if (bytes.size() < kHeaderSize) {
        why = "cut short inside its header";
        return Read::Refused;
    }
    Reader header(bytes, sizeof(kMagic));
    std::uint32_t format = 0, detour = 0;
    std::uint64_t fileKey = 0, length = 0, sum = 0;
    // The results can be ignored: the size test above guarantees all 40 header bytes.
    header.get(format);
    header.get(detour);
    header.get(fileKey);
    header.get(length);
    header.get(sum);
    // Tested before length and checksum, so a file of another format is reported as such and not
    // as damaged.
    if (format != kFormatVersion || detour != std::uint32_t(DT_NAVMESH_VERSION)) {
        why = "written in format " + std::to_string(format) + "/" + std::to_string(detour) +
              ", this build reads " + std::to_string(kFormatVersion) + "/" +
              std::to_string(DT_NAVMESH_VERSION);
        return Read::Refused;
    }
    // The payload must fill the rest exactly: a 100-byte file has to state 60.
    if (length > kMaxPayload || length != bytes.size() - kHeaderSize) {
        why = "its length does not match its header (" + std::to_string(bytes.size()) +
              " bytes, the header says " + std::to_string(length + kHeaderSize) + ")";
        return Read::Refused;
    }
    if (checksum(bytes) != sum) {
        why = "its checksum does not match: the file is damaged";
        return Read::Refused;
    }
    // Stale is returned only for an intact file in the current format, and leaves out empty.
    if (fileKey != key) {
        why = "baked from other input";
        return Read::Stale;
    }
    Reader r(bytes, kHeaderSize);
    std::int32_t maxTiles = 0, maxPolys = 0, polygons = 0, vertices = 0;
    std::uint32_t count = 0;
    bool ok = r.get(out.origin[0]) && r.get(out.origin[1]) && r.get(out.origin[2]) &&
              r.get(out.tileWidth) && r.get(out.tileHeight) && r.get(maxTiles) && r.get(maxPolys) &&
              r.get(polygons) && r.get(vertices) && r.get(count);
    // Each tile needs at least its 4-byte size field, so a larger count cannot be true.
    ok = ok && count <= bytes.size() / 4;
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        std::uint32_t size = 0;
        out.tiles.emplace_back();
        ok = r.get(size) && r.getBytes(size, out.tiles.back()) &&
             NavMesh::validTile(out.tiles.back().data(), out.tiles.back().size(), why);
    }
    // Leftover bytes are refused as well. A reason given by validTile is kept, and tiles already
    // read are dropped so the caller never gets part of a mesh.
    if (!ok || !r.atEnd()) {
        if (why.empty()) {
            why = "its tiles are malformed";
        }
        out = NavMeshTiles{};
        return Read::Refused;
    }
    out.maxTiles = maxTiles;
    out.maxPolys = maxPolys;
    out.polygons = polygons;
    out.vertices = vertices;
    // A checksum only tells damage by chance: the grid the tiles sit on is checked as well.
    if (!NavMesh::validGrid(out, why)) {
        out = NavMeshTiles{};
        return Read::Refused;
    }
    return Read::Hit;
}

NavMeshCache::Read NavMeshCache::read(const std::filesystem::path& file, std::uint64_t key,
                                      NavMeshTiles& out, std::string& why) {
    std::error_code ec;
    // With ec passed, a failed lookup does not throw but counts as Missing, for which why is left
    // unset.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return Read::Missing;
    }
    // Read with a limit: a damaged cache may claim any size, and the bake of a whole city is
    // well under a megabyte. Refused, it is only baked over.
    std::string text;
    std::string error;
    if (!TextFile::read(file, file.filename().string(), kMaxFileBytes, text, error)) {
        why = "it cannot be read (" + error + ")";
        return Read::Refused;
    }
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return decode(bytes, key, out, why);
}

bool NavMeshCache::write(const std::filesystem::path& file, std::uint64_t key,
                         const NavMeshTiles& tiles, std::string& error) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::vector<std::uint8_t> bytes = encode(key, tiles);
    // The temporary file lies beside the target, so the rename stays on one file system and
    // readers see the old file or the complete new one. Process id and counter keep concurrent
    // writers apart.
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closed before the test, because buffered bytes may fail only when flushed.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built first, since the remove below overwrites ec.
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace platform
