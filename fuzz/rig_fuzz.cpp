// The glTF rig and animation path (GltfLoader::loadRig: the node tree, skins and animations, no
// pixels), which the gltf target's mesh load does not reach: .gltf text and .glb binary alike,
// the files a model names resolved in an empty folder. What it accepts is sound: parents before
// children, the joints of drawn skins and channels that name nodes of the rig, keys in step with
// their times, and finite poses wherever an animation player samples them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/anim/AnimationClip.h"
#include "platform/render/GltfLoader.h"

namespace {

void check(const platform::ModelRig& rig) {
    const int nodes = static_cast<int>(rig.nodes.size());
    for (int i = 0; i < nodes; ++i) {
        const int parent = rig.nodes[static_cast<std::size_t>(i)].parent;
        if (parent >= i || parent < -1) {
            __builtin_trap();
        }
    }
    std::uint32_t palette = 0;
    for (const platform::ModelRig::Skin& s : rig.skins) {
        if (s.inverseBind.size() != s.joints.size()) {
            __builtin_trap();
        }
        if (s.drawable) {
            // The joints of a skin drawn unskinned are placeholders nobody reads.
            for (int j : s.joints) {
                if (j < 0 || j >= nodes) {
                    __builtin_trap();
                }
            }
            if (s.firstJoint != palette) {
                __builtin_trap();
            }
            palette += static_cast<std::uint32_t>(s.joints.size());
        }
    }
    if (palette != rig.paletteSize) {
        __builtin_trap();
    }
    for (const platform::ModelRig::Animation& a : rig.animations) {
        if (!std::isfinite(a.length)) {
            __builtin_trap();
        }
        for (const platform::ModelRig::Channel& ch : a.channels) {
            const std::size_t n = ch.path == platform::ModelRig::Path::Rotation ? 4 : 3;
            const std::size_t perKey =
                ch.interpolation == platform::ModelRig::Interpolation::CubicSpline ? 3 : 1;
            if (ch.node < 0 || ch.node >= nodes || ch.times.empty() ||
                ch.values.size() != ch.times.size() * n * perKey) {
                __builtin_trap();
            }
            // Played the way the animation side plays it.
            platform::AnimationClip::Track t;
            t.property = ch.path == platform::ModelRig::Path::Rotation
                             ? platform::AnimationClip::Property::Rotation
                             : platform::AnimationClip::Property::Position;
            t.interpolation = ch.interpolation == platform::ModelRig::Interpolation::Step
                                  ? platform::AnimationClip::Interpolation::Step
                              : ch.interpolation == platform::ModelRig::Interpolation::CubicSpline
                                  ? platform::AnimationClip::Interpolation::CubicSpline
                                  : platform::AnimationClip::Interpolation::Linear;
            t.times = ch.times;
            t.values = ch.values;
            for (float time : {-1.0f, 0.0f, a.length * 0.37f, a.length, a.length + 1}) {
                if (t.property == platform::AnimationClip::Property::Rotation) {
                    const glm::quat q = platform::AnimationClip::sampleRotation(t, time);
                    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                        !std::isfinite(q.w)) {
                        __builtin_trap();
                    }
                } else {
                    (void)platform::AnimationClip::sampleVector(t, time);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    static const std::filesystem::path empty = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "mp-rig-fuzz-empty";
        std::filesystem::create_directories(p);
        return p;
    }();
    const bool binary = size >= 4 && data[0] == 'g' && data[1] == 'l' && data[2] == 'T';
    platform::ModelRig rig;
    std::string error;
    if (!platform::GltfLoader::loadRigMemory("models/fuzz.gltf", data, size, binary, empty, rig,
                                             error)) {
        fuzz::expectOneLine(error);
        return 0;
    }
    check(rig);
    fuzz::forgetLog();
    return 0;
}
