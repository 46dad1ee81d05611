// glTF models read through tinygltf: placed by their node transforms, turned into our frame
// (front still +Z, mirrored across X), faces still outward, with their material's colour and
// picture; damaged files are one clear message each.
#include <gtest/gtest.h>

#include <fstream>

#include "helpers/TestEngine.h"
#include "platform/render/GltfLoader.h"

using platform::GltfLoader;
using platform::MeshData;

namespace {

// Loads a small crate model and checks its placement, winding, material and picture, then feeds
// the loader damaged copies of the same file. The copies are made by replacing one piece of the
// good text and are written to a temporary folder, so the model itself stays untouched. A refusal
// has to return false and give a message with the file's path.
const std::filesystem::path kModels = std::filesystem::path(MP_TEST_SCENES) / "render" / "models";

// A file that cannot be opened gives an empty string, not an error, so the caller has to check for
// that.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(GltfLoader, ModelIsPlacedMirroredAndFacesOutward) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(GltfLoader::load(kModels / "crate.gltf", m, error)) << error;
    // The node moves the unit cube to glTF +X (the model's left) and stretches it along Y.
    EXPECT_NEAR(m.boundsCenter().x, -2.0f, 1e-5f);
    EXPECT_NEAR(m.boundsCenter().y, 0.0f, 1e-5f);
    EXPECT_NEAR(m.boundsCenter().z, 0.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y - m.boundsMin.y, 2.0f, 1e-5f);
    // Six faces of two triangles with three indices each make 36.
    ASSERT_EQ(m.indices.size(), 36u);
    const glm::vec3 centre = m.boundsCenter();
    // Mirroring across X reverses the winding, so the loader has to reverse the index order as
    // well or the cross product would point inward. Comparing with the direction from the centre
    // works because a cube is convex.
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        glm::vec3 away = (a.position + b.position + c.position) / 3.0f - centre;
        EXPECT_GT(glm::dot(face, away), 0) << "triangle " << i / 3 << " faces inward";
        EXPECT_GT(glm::dot(a.normal, away), 0) << "normal of triangle " << i / 3;
    }
}

TEST(GltfLoader, PartsCarryTheMaterialColourAndPicture) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(GltfLoader::load(kModels / "crate.gltf", m, error)) << error;
    ASSERT_EQ(m.parts.size(), 1u);
    EXPECT_EQ(m.parts[0].color, glm::vec4(1, 0.5f, 0.25f, 1));
    // The image number indexes m.images, so the size is asserted before the first picture is read.
    ASSERT_EQ(m.parts[0].image, 0);
    ASSERT_EQ(m.images.size(), 1u);
    EXPECT_EQ(m.images[0].width(), 2);
    EXPECT_EQ(m.images[0].height(), 2);
    EXPECT_EQ(m.images[0].pixels()[0], 255);  // the white corner of the checker
    // A pixel takes four bytes, so index 4 is the first byte of the second pixel, a dark square.
    EXPECT_EQ(m.images[0].pixels()[4], 40);
}

TEST(GltfLoader, DamagedFilesAreRefusedWithTheFileAndTheReason) {
    test::TempDir dir;
    const std::string good = readFile(kModels / "crate.gltf");
    ASSERT_FALSE(good.empty());
    // Only the first match is replaced, in a fresh copy. If the text is not found, the test fails
    // here by name instead of leaving an undamaged model to puzzle over.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    };
    // The edits leave valid JSON whose references no longer fit: accessor 9 and mesh 4 are not
    // there, and a count of 2400 asks for a hundred times the elements.
    const Case cases[] = {
        {"not_json.gltf", "{ this is not json", "not a readable glTF 2.0 model"},
        {"empty.gltf", "", "not a readable glTF 2.0 model"},
        {"no_position.gltf", edit("\"POSITION\": 0,", ""), "no POSITION"},
        {"bad_index.gltf", edit("\"indices\": 3", "\"indices\": 9"), "accessor"},
        {"short_buffer.gltf", edit("\"count\": 24", "\"count\": 2400"), ""},
        {"bad_mesh.gltf", edit("\"mesh\": 0", "\"mesh\": 4"), ""},
    };
    for (const Case& c : cases) {
        std::filesystem::path file = dir.path() / c.name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load() opens the file.
        std::ofstream(file, std::ios::binary) << c.text;
        MeshData m;
        std::string error;
        EXPECT_FALSE(GltfLoader::load(file, m, error)) << c.name;
        EXPECT_NE(error.find(file.string()), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    }
    MeshData m;
    std::string error;
    EXPECT_FALSE(GltfLoader::load(dir.path() / "missing.glb", m, error));
    EXPECT_NE(error.find("no such model file"), std::string::npos) << error;
}
