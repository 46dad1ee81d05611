#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

// A sound effect is a few seconds and the longest music a few minutes; anything far bigger is
// a wrong file, and decoding it would stall the scene load.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

struct ClipCache {
    std::mutex mutex;
    std::filesystem::path folder;
    std::unordered_map<std::string, std::shared_ptr<const ClipSamples>> loaded;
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

bool decodeWav(const std::filesystem::path& file, std::vector<float>& out, std::string& reason) {
    std::error_code ec;
    std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec) {
        reason = "cannot read it: " + ec.message();
        return false;
    }
    if (bytes > kMaxFileBytes) {
        reason = "the file is " + std::to_string(bytes >> 20) + " MB, more than a clip can be";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (rw == nullptr) {
        reason = std::string("cannot open it: ") + SDL_GetError();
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
            return it->second;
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
    if (!decodeWav(file, data->samples, reason)) {
        failure = {LoadFailure::Kind::Unreadable, shown, reason};
        return nullptr;
    }
    std::lock_guard lock(cache().mutex);
    auto [it, inserted] = cache().loaded.emplace(key, std::move(data));
    return it->second;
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
