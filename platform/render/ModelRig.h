#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

/// What a glTF model says about its node tree, its skins and its animations, turned into our
/// frame the way GltfLoader turns the meshes (mirrored across X). GltfLoader::loadRig reads it;
/// the animation side makes clips and scene objects of it. The skins are listed in the same order
/// as MeshData::skins of the same file, so both agree on where a skin's joint matrices sit in a
/// renderer's palette (MeshRenderer::jointMatrices).
struct ModelRig {
    struct Node {
        /// The node's name in the file ("Node7" for a nameless node 7).
        std::string name;
        /// Index into `nodes`, or -1 for a root of the model's scene.
        int parent = -1;
        glm::vec3 translation{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        /// Some animation channel moves it.
        bool animated = false;
        /// Some skin (or a mesh that follows its node) uses it as a joint.
        bool joint = false;
    };
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };
    struct Channel {
        int node = 0;
        Path path = Path::Translation;
        Interpolation interpolation = Interpolation::Linear;
        /// Key times in seconds, rising.
        std::vector<float> times;
        /// 3 numbers a key (translation, scale) or 4 (rotation x, y, z, w); a cubic spline holds
        /// in-tangent, value and out-tangent for every key.
        std::vector<float> values;
    };
    struct Animation {
        std::string name;
        /// The last key time of any channel.
        float length = 0;
        std::vector<Channel> channels;
    };
    struct Skin {
        std::string name;
        /// Indices into `nodes`.
        std::vector<int> joints;
        /// One per joint: from the model's space to the joint's, at bind time.
        std::vector<glm::mat4> inverseBind;
        /// Where this skin's joint matrices start in the palette.
        std::uint32_t firstJoint = 0;
        /// Within the renderer's joint limit. A skin beyond it is drawn unskinned, in its bind
        /// pose, and takes no room in the palette.
        bool drawable = true;
    };

    /// Parents before children.
    std::vector<Node> nodes;
    /// The file's skins in file order, then one single-joint skin for each mesh of an animated
    /// model that follows its node rigidly (a prop parented to a bone).
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    /// Joint matrices a renderer of this model needs: the drawable skins' joints end to end.
    std::uint32_t paletteSize = 0;
    /// Parts of the file that were left out (a channel with broken keys...), one line each.
    std::vector<std::string> warnings;
};

}  // namespace platform
