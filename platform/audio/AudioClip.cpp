#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

// A sound effect is a few seconds and the longest music a few minutes; anything far bigger is
// a wrong file, and decoding it would stall the scene load.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

struct CachedClip {
    std::shared_ptr<const ClipSamples> data;
    // When it was last asked for, in asks of the cache: the one released first is the one
    // longest unused.
    std::uint64_t lastAsked = 0;
};

struct ClipCache {
    std::mutex mutex;
    std::filesystem::path folder;
    std::unordered_map<std::string, CachedClip> loaded;
    std::uint64_t asks = 0;
};

ClipCache& cache() {
    static ClipCache c;
    return c;
}

bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

// Why a clip did not load, in parts, so the log line and the scene error can each phrase it.
struct LoadFailure {
    enum class Kind { BadName, NoFolder, Missing, Unreadable } kind;
    std::string shown;   // the file as a reader knows it: "content/audio/x.wav"
    std::string reason;  // for Unreadable
};

std::string describeFailure(std::string_view name, const LoadFailure& f) {
    std::string quoted = "\"" + std::string(name) + "\"";
    switch (f.kind) {
        case LoadFailure::Kind::BadName:
            return "no clip " + quoted + " (clip names are plain file names, without '/' or '..')";
        case LoadFailure::Kind::NoFolder:
            return "no clip " + quoted + " (no content folder: no engine is running)";
        case LoadFailure::Kind::Missing:
            return "no clip " + quoted + " (" + f.shown + ")";
        case LoadFailure::Kind::Unreadable:
            return "no clip " + quoted + " (" + f.shown + ": " + f.reason + ")";
    }
    return "no clip " + quoted;
}

std::filesystem::path clipFolder() {
    {
        std::lock_guard lock(cache().mutex);
        if (!cache().folder.empty()) {
            return cache().folder;
        }
    }
    if (Engine* e = Engine::tryCurrent()) {
        return e->contentDir() / "audio";
    }
    return {};
}

// "content/audio/x.wav": the folder's last two names, enough to find the file without printing a
// machine's whole path.
std::string shownPath(std::filesystem::path folder, const std::string& file) {
    folder = folder.lexically_normal();
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    std::filesystem::path shown = folder.parent_path().filename() / folder.filename() / file;
    return shown.generic_string();
}

// The formats a clip may come in: a wrong or damaged header beyond these would only make the
// conversion below allocate without end.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
// Ten minutes at the mix rate, the longest music the game plays with room to spare.
constexpr std::size_t kMaxFrames = std::size_t(kMixRate) * 600;

std::uint32_t little32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Walks the RIFF chunks before SDL sees them. SDL sizes its buffers from what the header claims,
// so a damaged header could have it ask for gigabytes; here every chunk must lie inside the
// file, and the samples must be plain PCM or floats (what the game's clips are).
bool checkRiff(const unsigned char* p, std::size_t size, std::string& reason) {
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        reason = "no RIFF/WAVE header";
        return false;
    }
    bool format = false, data = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::string id(reinterpret_cast<const char*>(p + at), 4);
        const std::size_t length = little32(p + at + 4);
        if (length > size - at - 8) {
            reason = "its \"" + Log::printable(id) + "\" chunk claims " + std::to_string(length) +
                     " bytes, but the file holds only " + std::to_string(size - at - 8) +
                     " more (a damaged or cut-off file)";
            return false;
        }
        if (id == "fmt ") {
            if (length < 16) {
                reason = "its format chunk is too short";
                return false;
            }
            std::uint16_t tag = static_cast<std::uint16_t>(p[at + 8] | p[at + 9] << 8);
            if (tag == 0xFFFE && length >= 40) {
                tag = static_cast<std::uint16_t>(p[at + 32] | p[at + 33] << 8);  // extensible
            }
            if (tag != 1 && tag != 3) {
                reason = "its samples are encoded (format " + std::to_string(tag) +
                         "); clips are plain PCM or float WAV files";
                return false;
            }
            format = true;
        } else if (id == "data") {
            data = true;
        }
        at += 8 + length + (length & 1);
    }
    if (!format || !data) {
        reason =
            std::string("not a WAV file (it has no ") + (format ? "data" : "format") + " chunk)";
        return false;
    }
    return true;
}

bool decodeWavBytes(const void* bytes, std::size_t size, std::vector<float>& out,
                    std::string& reason) {
    if (size > kMaxFileBytes) {
        reason = "the file is " + std::to_string(size >> 20) + " MB, more than a clip can be";
        return false;
    }
    if (!checkRiff(static_cast<const unsigned char*>(bytes), size, reason)) {
        reason = "not a readable WAV file: " + reason;
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (rw == nullptr) {
        reason = std::string("cannot read it: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec fileFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &fileFormat, &buffer, &length) == nullptr) {
        reason = std::string("not a readable WAV file: ") + SDL_GetError();
        return false;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> wav(buffer, SDL_FreeWAV);
    if (fileFormat.freq <= 0 || fileFormat.channels == 0) {
        reason = "its header gives no sample rate or channel count";
        return false;
    }
    if (fileFormat.freq < kMinRate || fileFormat.freq > kMaxRate ||
        fileFormat.channels > kMaxChannels) {
        reason = "its format (" + std::to_string(fileFormat.channels) + " channels, " +
                 std::to_string(fileFormat.freq) + " Hz) is not one a clip may have (1 to " +
                 std::to_string(kMaxChannels) + " channels, " + std::to_string(kMinRate) + " to " +
                 std::to_string(kMaxRate) + " Hz)";
        return false;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(fileFormat.format, fileFormat.channels, fileFormat.freq, AUDIO_F32SYS,
                           kMixChannels, kMixRate);
    if (stream == nullptr) {
        reason = "cannot convert its format (" + std::to_string(fileFormat.channels) +
                 " channels, " + std::to_string(fileFormat.freq) + " Hz): " + SDL_GetError();
        return false;
    }
    std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> hold(stream, SDL_FreeAudioStream);
    const std::size_t sourceFrameBytes =
        static_cast<std::size_t>(SDL_AUDIO_BITSIZE(fileFormat.format) / 8) * fileFormat.channels;
    const std::size_t sourceFrames = sourceFrameBytes ? length / sourceFrameBytes : 0;
    // The length the clip has at the mix rate. SDL's stream drops its resampler's tail when a
    // whole clip goes in with one call, so a little silence follows the clip in and the result is
    // cut back to this length.
    const std::size_t frames =
        (sourceFrames * kMixRate + static_cast<std::size_t>(fileFormat.freq) / 2) /
        static_cast<std::size_t>(fileFormat.freq);
    if (frames > kMaxFrames) {
        reason = "it plays for more than " + std::to_string(kMaxFrames / kMixRate / 60) +
                 " minutes, longer than a clip can be";
        return false;
    }
    std::vector<Uint8> tail(static_cast<std::size_t>(fileFormat.freq) / 25 * sourceFrameBytes,
                            fileFormat.format == AUDIO_U8 ? 0x80 : 0x00);
    if (SDL_AudioStreamPut(stream, buffer, static_cast<int>(sourceFrames * sourceFrameBytes)) !=
            0 ||
        SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size())) != 0 ||
        SDL_AudioStreamFlush(stream) != 0) {
        reason = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    std::vector<float> converted(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) /
                                 sizeof(float));
    int got = converted.empty()
                  ? 0
                  : SDL_AudioStreamGet(stream, converted.data(),
                                       static_cast<int>(converted.size() * sizeof(float)));
    if (got < 0) {
        reason = std::string("cannot convert its samples: ") + SDL_GetError();
        return false;
    }
    converted.resize(static_cast<std::size_t>(got) / sizeof(float));
    converted.resize(frames * kMixChannels, 0.0f);
    out = std::move(converted);
    return true;
}

std::shared_ptr<const ClipSamples> loadSamples(std::string_view name, LoadFailure& failure) {
    if (!plainName(name)) {
        failure = {LoadFailure::Kind::BadName, {}, {}};
        return nullptr;
    }
    std::filesystem::path folder = clipFolder();
    if (folder.empty()) {
        failure = {LoadFailure::Kind::NoFolder, {}, {}};
        return nullptr;
    }
    std::string fileName = std::string(name) + ".wav";
    std::filesystem::path file = (folder / fileName).lexically_normal();
    std::string key = file.string();
    {
        std::lock_guard lock(cache().mutex);
        auto it = cache().loaded.find(key);
        if (it != cache().loaded.end()) {
            it->second.lastAsked = ++cache().asks;
            return it->second.data;
        }
    }
    std::string shown = shownPath(folder, fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        failure = {LoadFailure::Kind::Missing, shown, {}};
        return nullptr;
    }
    // Decoding happens outside the lock: a long music file on the loading thread must not hold up
    // a button click sound asked for on the main thread.
    auto data = std::make_shared<ClipSamples>();
    data->name = std::string(name);
    std::string reason;
    std::string bytes;
    if (!TextFile::read(file, shown, kMaxFileBytes, bytes, reason)) {
        // The reason already names the file.
        reason = reason.substr(std::min(reason.size(), shown.size() + 2));
        failure = {LoadFailure::Kind::Unreadable, shown, reason};
        return nullptr;
    }
    if (!decodeWavBytes(bytes.data(), bytes.size(), data->samples, reason)) {
        failure = {LoadFailure::Kind::Unreadable, shown, reason};
        return nullptr;
    }
    std::lock_guard lock(cache().mutex);
    auto [it, inserted] = cache().loaded.emplace(key, CachedClip{std::move(data), 0});
    it->second.lastAsked = ++cache().asks;
    return it->second.data;
}

class AudioClipCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a clip name (a string) or null"; }

    bool fromJson(void* v, const nlohmann::json& j, ValueContext&, std::string& e) const override {
        if (j.is_null()) {
            *static_cast<AudioClip*>(v) = AudioClip();
            return true;
        }
        if (!j.is_string()) {
            e = "expects " + describe() + ", got " + JsonText::shown(j);
            return false;
        }
        return assign(v, j.get<std::string>(), e);
    }

    std::string toText(const void* v) const override {
        const auto& clip = *static_cast<const AudioClip*>(v);
        return clip ? clip.name() : "null";
    }

    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        if (t.empty() || t == "null") {
            *static_cast<AudioClip*>(v) = AudioClip();
            return true;
        }
        return assign(v, t, e);
    }

    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<AudioClip*>(d) = *static_cast<const AudioClip*>(s);
    }

private:
    static bool assign(void* v, std::string_view name, std::string& e) {
        std::string why;
        AudioClip clip = AudioClip::tryLoad(name, why);
        if (!clip) {
            e = "expects a clip that loads: " + why;
            return false;
        }
        *static_cast<AudioClip*>(v) = std::move(clip);
        return true;
    }
};

}  // namespace

AudioClip AudioClip::tryLoad(std::string_view name, std::string& error) {
    LoadFailure failure{};
    auto data = loadSamples(name, failure);
    if (!data) {
        error = describeFailure(name, failure);
        return AudioClip();
    }
    return AudioClip(std::move(data));
}

AudioClip AudioClip::decode(std::string name, const void* bytes, std::size_t size,
                            std::string& error) {
    auto data = std::make_shared<ClipSamples>();
    data->name = std::move(name);
    if (!decodeWavBytes(bytes, size, data->samples, error)) {
        return AudioClip();
    }
    return AudioClip(std::move(data));
}

AudioClip AudioClip::load(std::string_view name) {
    std::string error;
    AudioClip clip = tryLoad(name, error);
    if (!clip) {
        Log::error("AUDIO: " + error);
    }
    return clip;
}

AudioClip AudioClip::fromSamples(std::string name, std::vector<float> interleavedStereo) {
    auto data = std::make_shared<ClipSamples>();
    data->name = std::move(name);
    data->samples = std::move(interleavedStereo);
    // A stray odd sample would leave half a frame that neither channel owns.
    data->samples.resize(data->frames() * kMixChannels);
    return AudioClip(std::move(data));
}

void AudioClip::setFolder(std::filesystem::path folder) {
    std::lock_guard lock(cache().mutex);
    cache().folder = std::move(folder);
}

std::size_t AudioClip::releaseUnused(std::size_t keepBytes) {
    std::lock_guard lock(cache().mutex);
    // A clip that only the cache holds can gain a holder only through the cache, under this
    // lock, so it cannot be picked up while it goes.
    std::vector<std::pair<std::uint64_t, std::string>> unused;
    for (const auto& [key, clip] : cache().loaded) {
        if (clip.data.use_count() == 1) {
            unused.emplace_back(clip.lastAsked, key);
        }
    }
    std::sort(unused.begin(), unused.end(), std::greater<>());  // the latest asked for first
    std::size_t kept = 0;
    std::size_t released = 0;
    for (const auto& entry : unused) {
        auto it = cache().loaded.find(entry.second);
        const std::size_t bytes = it->second.data->samples.size() * sizeof(float);
        if (kept + bytes <= keepBytes) {
            kept += bytes;
        } else {
            released += bytes;
            cache().loaded.erase(it);
        }
    }
    return released;
}

std::filesystem::path AudioClip::folder() {
    return clipFolder();
}

const std::string& AudioClip::name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

double AudioClip::length() const {
    return static_cast<double>(frames()) / kMixRate;
}

const ValueCodec& AudioClip::codec() {
    static AudioClipCodec c;
    return c;
}

}  // namespace platform
