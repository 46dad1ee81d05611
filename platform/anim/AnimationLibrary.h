#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/anim/AnimationSource.h"

namespace platform {

/// Reads and shares animation sources by name, process-wide:
///
/// - "model:FILE" — the animations, node tree and skins of a glTF model in content/models
///   (the name a MeshRenderer draws it by);
/// - "keyframes:FILE.json" — a keyframe file in content/animations (see KeyframeFile).
///
/// A source is read on first use and again when its file changes on disk. A name or file that
/// cannot be used is reported once (one "ANIM:" line with the file, line and column where the
/// fault is) until the file changes. Safe to use from any thread (scene preparation warms it).
class AnimationLibrary {
public:
    static AnimationLibrary& instance();

    /// The source `name` of the content folder `contentDir`; nullptr with `error` set when it
    /// cannot be read.
    std::shared_ptr<const AnimationSource> get(const std::filesystem::path& contentDir,
                                               std::string_view name, std::string& error);
    /// Whether `name` has the form of a source; otherwise `why` says what is accepted.
    static bool validName(std::string_view name, std::string* why = nullptr);

private:
    struct Entry {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const AnimationSource> source;
        std::string error;
    };

    AnimationLibrary() = default;
    static bool read(const std::filesystem::path& file, const std::string& name,
                     const std::string& shown, AnimationSource& out, std::string& error);

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace platform
