#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ValueCodec;

/// The one sample format the mixer works in. Clips are converted to it once, when they load, so
/// the audio thread only ever adds floats.
inline constexpr int kMixRate = 48000;
inline constexpr int kMixChannels = 2;

/// Decoded samples of one clip: interleaved stereo floats at kMixRate. Never changed after load,
/// so the main thread and the audio thread share it without locks.
struct ClipSamples {
    std::string name;
    std::vector<float> samples;

    std::size_t frames() const { return samples.size() / kMixChannels; }
};

/// A sound by name: a cheap handle to shared decoded samples. Clips load from
/// `<content>/audio/<name>.wav` on first use and stay cached while anything holds them, and
/// after that until releaseUnused() lets them go; loading is safe from the scene preparation
/// thread.
class AudioClip {
public:
    AudioClip() = default;

    /// The clip `name`, or an empty clip and one log line when the file is missing, unreadable or
    /// the name is not a plain file name.
    static AudioClip load(std::string_view name);
    /// Like load(), but says why in `error` instead of logging.
    static AudioClip tryLoad(std::string_view name, std::string& error);
    /// A clip from the bytes of a WAV file (any PCM or float format SDL reads, 1 to 8 channels,
    /// 1 to 384 kHz, up to ten minutes), converted to the mix format. Not cached. An empty clip
    /// with `error` saying why when the bytes are not such a file.
    static AudioClip decode(std::string name, const void* bytes, std::size_t size,
                            std::string& error);
    /// A clip made in code (tools, tests): `interleavedStereo` is at kMixRate. Not cached.
    static AudioClip fromSamples(std::string name, std::vector<float> interleavedStereo);

    /// Where clips are read from; empty (the default) means `<contentDir>/audio` of the running
    /// engine. Already loaded clips stay cached under the folder they came from.
    static void setFolder(std::filesystem::path folder);
    static std::filesystem::path folder();
    /// Lets go of the cached clips that nothing else holds, but for the latest asked for of them
    /// up to `keepBytes` of samples in all (so a scene loaded again soon finds them decoded).
    /// Returns the bytes of samples let go. A decoded music track takes some ten megabytes:
    /// without this, each level's own music would stay for the rest of the process.
    static std::size_t releaseUnused(std::size_t keepBytes);

    explicit operator bool() const { return data_ != nullptr; }
    /// Empty for an empty clip.
    const std::string& name() const;
    /// Seconds; 0 for an empty clip.
    double length() const;
    std::size_t frames() const { return data_ ? data_->frames() : 0; }
    const std::shared_ptr<const ClipSamples>& samples() const { return data_; }

    bool operator==(const AudioClip& other) const { return data_ == other.data_; }

    /// A clip field in scene files: the clip's name as a string, or null for none. A name with no
    /// readable file refuses the scene.
    static const ValueCodec& codec();

private:
    explicit AudioClip(std::shared_ptr<const ClipSamples> data) : data_(std::move(data)) {}

    std::shared_ptr<const ClipSamples> data_;
};

}  // namespace platform
