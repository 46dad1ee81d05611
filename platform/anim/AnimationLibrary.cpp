/*
 * Turns a source name into a file path, reads the file through the model or keyframe reader, and
 * keeps the result for later callers. get stamps the file with its time and size and returns the
 * cached entry while that stamp matches; otherwise read builds a new source. Failures are cached
 * like successes, so a broken file is neither parsed nor logged again until its stamp changes. The
 * mutex guards the map alone, and finished sources are shared as const objects.
 */
#include "platform/anim/AnimationLibrary.h"

#include "platform/anim/KeyframeFile.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/render/GltfLoader.h"

namespace platform {
namespace {

constexpr std::string_view kModel = "model:";
constexpr std::string_view kKeyframes = "keyframes:";

// The name gets appended to a content folder, so an empty one, a leading slash, a backslash and
// ".." are refused, the last even inside a file name such as "a..b".
bool safeRelative(std::string_view file) {
    return !file.empty() && file.find("..") == std::string_view::npos && file.front() != '/' &&
           file.find('\\') == std::string_view::npos;
}

// A glTF animation as a clip: channels become tracks on the nodes' names.
std::shared_ptr<const AnimationClip> clipOf(const ModelRig& rig, const ModelRig::Animation& a) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = a.name;
    clip->length = a.length;
    clip->loop = true;
    for (const ModelRig::Channel& ch : a.channels) {
        AnimationClip::Track t;
        // `ch.node` must be a valid index into the rig. From here on the track knows its node by
        // name alone, and AnimationPlayer::bind looks that name up among the scene objects.
        t.node = rig.nodes[static_cast<std::size_t>(ch.node)].name;
        t.property = ch.path == ModelRig::Path::Translation ? AnimationClip::Property::Position
                     : ch.path == ModelRig::Path::Rotation  ? AnimationClip::Property::Rotation
                                                            : AnimationClip::Property::Scale;
        t.interpolation = ch.interpolation == ModelRig::Interpolation::Step
                              ? AnimationClip::Interpolation::Step
                          : ch.interpolation == ModelRig::Interpolation::CubicSpline
                              ? AnimationClip::Interpolation::CubicSpline
                              : AnimationClip::Interpolation::Linear;
        t.times = ch.times;
        t.values = ch.values;
        clip->tracks.push_back(std::move(t));
    }
    return clip;
}

}  // namespace

AnimationLibrary& AnimationLibrary::instance() {
    static AnimationLibrary library;
    return library;
}

// Judges the form alone, not whether the file exists. With neither prefix `file` stays empty, and
// safeRelative refuses it.
bool AnimationLibrary::validName(std::string_view name, std::string* why) {
    std::string_view file;
    if (name.starts_with(kModel)) {
        file = name.substr(kModel.size());
    } else if (name.starts_with(kKeyframes)) {
        file = name.substr(kKeyframes.size());
    }
    if (safeRelative(file)) {
        return true;
    }
    if (why != nullptr) {
        *why = "unknown animation source \"" + std::string(name) +
               "\" (model:FILE.glb from content/models, or keyframes:FILE.json from "
               "content/animations)";
    }
    return false;
}

// Runs without the lock and touches no member. On failure `out` may be partly filled; get then
// drops it.
bool AnimationLibrary::read(const std::filesystem::path& file, const std::string& name,
                            const std::string& shown, AnimationSource& out, std::string& error) {
    out.name = name;
    if (name.starts_with(kModel)) {
        auto rig = std::make_shared<ModelRig>();
        if (!GltfLoader::loadRig(file, *rig, error)) {
            return false;
        }
        for (const std::string& w : rig->warnings) {
            Log::warning("ANIM: " + file.string() + ": " + w);
        }
        for (const ModelRig::Animation& a : rig->animations) {
            out.clips.push_back(clipOf(*rig, a));
        }
        // Moved last, because clipOf reads the node names from it.
        out.rig = std::move(rig);
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = shown + ": no such keyframe file";
        return false;
    }
    // A folder, a device or a file far too big is refused for what it is.
    std::string text;
    if (!TextFile::read(file, shown, TextFile::kMaxSceneBytes, text, error)) {
        return false;
    }
    std::vector<AnimationClip> clips;
    if (!KeyframeFile::parse(shown, text, clips, out.blends, error)) {
        return false;
    }
    for (AnimationClip& c : clips) {
        out.clips.push_back(std::make_shared<const AnimationClip>(std::move(c)));
    }
    return true;
}

std::shared_ptr<const AnimationSource> AnimationLibrary::get(
    const std::filesystem::path& contentDir, std::string_view name, std::string& error) {
    if (!validName(name, &error)) {
        return nullptr;
    }
    std::string key(name);
    std::filesystem::path file;
    std::string shown;
    if (name.starts_with(kModel)) {
        file = contentDir / "models" / std::string(name.substr(kModel.size()));
    } else {
        std::string rest(name.substr(kKeyframes.size()));
        if (!rest.ends_with(".json")) {
            rest += ".json";
        }
        file = contentDir / "animations" / rest;
        shown = "animations/" + rest;
    }
    std::error_code ec;
    // The stamp is taken before the read, so a file that changes in the meantime no longer matches
    // at the next call. For a missing file the error-code overload does not throw and the size
    // counts as 0, so that failure is cached too, and the file is read once it appears.
    auto time = std::filesystem::last_write_time(file, ec);
    std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
    // The name belongs to the key because the source carries it: "keyframes:walk" and
    // "keyframes:walk.json" lead to one file but get an entry each.
    const std::string cacheKey = file.lexically_normal().string() + "\n" + key;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(cacheKey);
        if (it != entries_.end() && it->second.time == time && it->second.size == size) {
            error = it->second.error;
            return it->second.source;
        }
    }
    // Read outside the lock: a model on the loading thread does not hold up the main thread.
    auto source = std::make_shared<AnimationSource>();
    Entry entry;
    entry.time = time;
    entry.size = size;
    if (read(file, key, shown, *source, entry.error)) {
        entry.source = std::move(source);
    } else {
        Log::error("ANIM: " + entry.error);
    }
    // Two threads that both missed each read the file, and the later one replaces the entry.
    // Holders of the earlier source keep it alive through their shared pointer.
    std::lock_guard lock(mutex_);
    Entry& kept = entries_[cacheKey] = std::move(entry);
    error = kept.error;
    return kept.source;
}

}  // namespace platform
