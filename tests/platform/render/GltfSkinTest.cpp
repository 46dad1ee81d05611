// Skinned glTF models as Blender writes them (tools/models/make_test_rig.py): the mesh keeps its
// bind pose, joints and weights; the rig read for animation agrees with it on the skins; a skin
// beyond the renderer's joint limit and a still model take the plain path.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "helpers/TestEngine.h"
#include "platform/render/GltfLoader.h"

using platform::GltfLoader;
using platform::MeshData;
using platform::ModelRig;

namespace {

const std::filesystem::path kModels = std::filesystem::path(MP_TEST_SCENES) / "anim" / "models";

// A vertex as the rest palette bends it.
glm::vec3 restPose(const MeshData& m, std::uint32_t v, int skin) {
    const MeshData::SkinWeights& w = m.skinWeights[v];
    const MeshData::Skin& s = m.skins[static_cast<std::size_t>(skin)];
    glm::vec4 p(m.vertices[v].position, 1);
    glm::vec4 out(0);
    for (int k = 0; k < 4; ++k) {
        out += w.weights[k] * (m.restPalette[s.firstJoint + w.joints[k]] * p);
    }
    return glm::vec3(out);
}

}  // namespace

TEST(GltfSkin, SkinnedMeshKeepsItsBindPoseWeightsAndRestPalette) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(GltfLoader::load(kModels / "arm.gltf", m, error)) << error;
    // In the node tree's order: the gun on the hand, then the arm's two materials.
    ASSERT_EQ(m.parts.size(), 3u);
    EXPECT_EQ(m.parts[0].skin, 1) << "a mesh under a bone follows it as a one-joint skin";
    EXPECT_EQ(m.parts[1].skin, 0);
    EXPECT_EQ(m.parts[2].skin, 0);
    ASSERT_EQ(m.skinWeights.size(), m.vertices.size());
    ASSERT_EQ(m.skins.size(), 2u);
    EXPECT_EQ(m.skins[0].jointCount, 3u);
    EXPECT_EQ(m.skins[1].firstJoint, 3u);
    ASSERT_EQ(m.restPalette.size(), 4u);

    // Bent by the rest palette, the arm stands where the file puts it: on the armature's
    // 0.25 m offset, 2 m tall, faces outward after the mirror.
    float low = 1e9f, high = -1e9f;
    for (std::size_t p = 1; p < 3; ++p) {
        const MeshData::Part& part = m.parts[p];
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; i += 3) {
            glm::vec3 a = restPose(m, m.indices[i], 0), b = restPose(m, m.indices[i + 1], 0),
                      c = restPose(m, m.indices[i + 2], 0);
            glm::vec3 away = (a + b + c) / 3.0f - glm::vec3(0, (a.y + b.y + c.y) / 3, 0);
            glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(away) > 1e-3f && std::abs(face.y) < 1e-6f) {
                EXPECT_GT(glm::dot(face, away), 0) << "side face " << i / 3 << " faces inward";
            }
            for (glm::vec3 v : {a, b, c}) {
                low = std::min(low, v.y);
                high = std::max(high, v.y);
            }
        }
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            const auto& w = m.skinWeights[m.indices[i]].weights;
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1, 1e-5f);
        }
    }
    EXPECT_NEAR(low, 0.25f, 1e-5f);
    EXPECT_NEAR(high, 2.25f, 1e-5f);
    // The gun is baked where it rests, on the hand, so its joint starts at identity.
    EXPECT_EQ(m.restPalette[3], glm::mat4(1));
    const MeshData::Part& gun = m.parts[0];
    glm::vec3 gunCentre(0);
    for (std::uint32_t i = gun.firstIndex; i < gun.firstIndex + gun.indexCount; ++i) {
        gunCentre += m.vertices[m.indices[i]].position / static_cast<float>(gun.indexCount);
    }
    EXPECT_NEAR(glm::distance(gunCentre, glm::vec3(0, 2.25f, 0.15f)), 0, 1e-4f);
}

TEST(GltfSkin, RigAgreesWithTheMeshAndReadsTheAnimationsInOurFrame) {
    ModelRig rig, binary;
    std::string error;
    ASSERT_TRUE(GltfLoader::loadRig(kModels / "arm.gltf", rig, error)) << error;
    ASSERT_TRUE(GltfLoader::loadRig(kModels / "arm.glb", binary, error)) << error;
    std::vector<std::string> names;
    for (const ModelRig::Node& n : rig.nodes) {
        names.push_back(n.name);
        EXPECT_LT(n.parent, static_cast<int>(names.size()) - 1) << "parents come first";
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Armature", "UpperArm", "Forearm", "Hand", "Gun", "Body"}));
    EXPECT_EQ(rig.paletteSize, 4u);
    ASSERT_EQ(rig.skins.size(), 2u);
    EXPECT_EQ(rig.skins[0].joints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rig.skins[1].joints, (std::vector<int>{4}));
    EXPECT_TRUE(rig.warnings.empty());

    ASSERT_EQ(rig.animations.size(), 3u);
    ASSERT_EQ(binary.animations.size(), 3u);
    const float lengths[] = {2, 1, 0.5f};
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_EQ(rig.animations[a].length, lengths[a]);
        EXPECT_EQ(binary.animations[a].name, rig.animations[a].name);
        ASSERT_EQ(binary.animations[a].channels.size(), rig.animations[a].channels.size());
        for (std::size_t c = 0; c < rig.animations[a].channels.size(); ++c) {
            EXPECT_EQ(binary.animations[a].channels[c].values,
                      rig.animations[a].channels[c].values);
        }
    }
    // idle turns the arm +10 degrees about glTF's Z; in the mirror that is -10 degrees.
    const ModelRig::Channel& sway = rig.animations[0].channels[0];
    EXPECT_NEAR(sway.values[4 + 2], -std::sin(glm::radians(5.0f)), 1e-6f);
    EXPECT_EQ(rig.animations[1].channels[3].interpolation, ModelRig::Interpolation::Step);
    EXPECT_EQ(rig.animations[2].channels[1].interpolation, ModelRig::Interpolation::CubicSpline);
    EXPECT_EQ(rig.animations[2].channels[1].values.size(), 3u * 3u * 3u);

    // From the bytes alone, as from the file.
    std::ifstream in(kModels / "arm.glb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ModelRig memory;
    ASSERT_TRUE(GltfLoader::loadRigMemory("arm.glb",
                                          reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size(), true, kModels, memory, error))
        << error;
    EXPECT_EQ(memory.nodes.size(), binary.nodes.size());
    EXPECT_EQ(memory.paletteSize, binary.paletteSize);
    ASSERT_EQ(memory.animations.size(), binary.animations.size());
    EXPECT_EQ(memory.animations[2].channels[1].values, binary.animations[2].channels[1].values);
    EXPECT_FALSE(GltfLoader::loadRigMemory("cut.glb",
                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size() / 2, true, kModels, memory, error));
    EXPECT_EQ(error.rfind("cut.glb", 0), 0u) << error;
}

TEST(GltfSkin, ASkinBeyondTheJointLimitIsDrawnUnskinnedWithOneLine) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(GltfLoader::load(kModels / "big_skin.gltf", m, error)) << error;
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0].skin, -1);
    EXPECT_TRUE(m.skinWeights.empty());
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NE(m.warnings[0].find("has 70 joints, more than the 64"), std::string::npos)
        << m.warnings[0];
    EXPECT_NEAR(m.boundsMax.y - m.boundsMin.y, 3.5f, 1e-4f) << "in its bind pose";

    // A still model keeps the plain path: no weights, no skins.
    MeshData still;
    ASSERT_TRUE(GltfLoader::load(kModels / "prop.gltf", still, error)) << error;
    EXPECT_TRUE(still.skinWeights.empty());
    EXPECT_TRUE(still.skins.empty());
    EXPECT_EQ(still.parts[0].skin, -1);
}

TEST(GltfSkin, DamagedAnimationsAndSkinsAreLeftOutWithAReason) {
    nlohmann::json model;
    std::ifstream(kModels / "arm.gltf") >> model;
    test::TempDir dir;
    auto damaged = [&](auto change) {
        nlohmann::json copy = model;
        change(copy);
        std::ofstream(dir / "damaged.gltf") << copy.dump();
        return dir / "damaged.gltf";
    };
    std::string error;

    // A channel naming a missing sampler, one whose values do not fit its times: left out, the
    // rest of the animation stays.
    ModelRig rig;
    ASSERT_TRUE(GltfLoader::loadRig(damaged([](nlohmann::json& g) {
                                        g["animations"][1]["channels"][0]["sampler"] = 99;
                                        auto& s = g["animations"][2]["samplers"][0];
                                        s["output"] = s["input"];
                                    }),
                                    rig, error))
        << error;
    ASSERT_EQ(rig.warnings.size(), 2u);
    EXPECT_NE(rig.warnings[0].find("animation \"walk\": channel 0: names a missing sampler"),
              std::string::npos)
        << rig.warnings[0];
    EXPECT_NE(rig.warnings[1].find("animation \"shoot\": channel 0: key values do not match"),
              std::string::npos)
        << rig.warnings[1];
    EXPECT_EQ(rig.animations[1].channels.size(), 3u);

    // A skin naming a node that is not there is drawn unskinned; a vertex naming a joint the
    // skin does not have makes the model unreadable, with the reason.
    MeshData m;
    ASSERT_TRUE(GltfLoader::load(
        damaged([](nlohmann::json& g) { g["skins"][0]["joints"][2] = 42; }), m, error));
    EXPECT_EQ(m.parts[1].skin, -1);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NE(m.warnings[0].find("names a node outside the scene"), std::string::npos);
    EXPECT_FALSE(GltfLoader::load(damaged([](nlohmann::json& g) {
                                      g["skins"][0]["joints"] = {3};
                                      g["skins"][0].erase("inverseBindMatrices");
                                  }),
                                  m, error));
    EXPECT_NE(error.find("JOINTS_0 names joint 1 of a skin with 1"), std::string::npos) << error;
}
