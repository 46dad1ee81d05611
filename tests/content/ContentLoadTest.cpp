// Everything the game ships loads without a word: each model through the glTF loader (its mesh
// and its rig), each template (spawned into a world and run), each scene of the build list
// (headless, for a second of frames). Headless runs draw nothing, so the meshes, textures and
// materials a template or scene names are also read as the renderer would read them. Any
// warning or error line fails the asset it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GltfLoader.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelRig.h"
#include "platform/render/RenderAssets.h"
#include "platform/ui/Image.h"

namespace {

namespace fs = std::filesystem;

fs::path content() {
    return fs::path(MP_SOURCE_DIR) / "content";
}

// The files of a content folder with this extension, by name.
std::vector<std::string> filesIn(const char* folder, const char* extension) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(content() / folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scene names of the build list, in build order.
std::vector<std::string> buildList() {
    std::vector<std::string> names;
    std::ifstream in(content() / "registry.json");
    const nlohmann::json registry = nlohmann::json::parse(in, nullptr, false);
    if (registry.is_discarded()) {
        return {"registry.json does not parse"};
    }
    for (const auto& entry : registry.value("scenes", nlohmann::json::array())) {
        names.push_back(entry.is_string() ? entry.get<std::string>()
                                          : entry.value("name", std::string("?")));
    }
    return names;
}

// A test name from an asset name (letters, digits and underscores only).
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = ok ? c : '_';
    }
    return name;
}

// Every warning and error line logged since `since`, one a line.
std::string complaints(std::size_t since) {
    std::string out;
    for (const platform::LogLine& line : platform::Log::capturedSince(since)) {
        if (line.level != platform::LogLevel::Info) {
            out += line.text + "\n";
        }
    }
    return out;
}

// Reads every mesh and picture the objects under `roots` (inactive ones too) would draw, as the
// renderer reads them; what cannot be read is a line in the log.
void readDrawables(const std::vector<const platform::SceneObject*>& roots) {
    platform::RenderAssets assets(content());
    std::vector<const platform::SceneObject*> all;
    std::function<void(const platform::SceneObject&)> collect = [&](const auto& o) {
        all.push_back(&o);
        for (const auto& child : o.children()) {
            collect(*child);
        }
    };
    for (const platform::SceneObject* root : roots) {
        collect(*root);
    }
    for (const platform::SceneObject* o : all) {  // render targets are not files
        if (const auto* camera = o->getComponent<platform::Camera>()) {
            if (!camera->targetTexture.empty()) {
                assets.addTargetName(camera->targetTexture);
            }
        }
    }
    auto texture = [&](const std::string& name) {
        if (!name.empty() && !assets.isTargetName(name)) {
            assets.texture(name);
        }
    };
    for (const platform::SceneObject* o : all) {
        for (const auto& c : o->components()) {
            if (const auto* r = dynamic_cast<const platform::MeshRenderer*>(c.get())) {
                assets.mesh(r->mesh);
                texture(r->material ? r->material->mainTexture : r->texture);
            } else if (const auto* image = dynamic_cast<const platform::Image*>(c.get())) {
                texture(image->sprite);
            }
        }
    }
}

class ContentModel : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentModel, LoadsItsMeshAndRigWithoutAWord) {
    const fs::path file = content() / "models" / (GetParam() + ".glb");
    const std::size_t since = platform::Log::capturedTotal();
    std::string error;
    platform::MeshData mesh;
    ASSERT_TRUE(platform::GltfLoader::load(file, mesh, error)) << error;
    EXPECT_FALSE(mesh.vertices.empty());
    EXPECT_FALSE(mesh.indices.empty());
    platform::ModelRig rig;
    ASSERT_TRUE(platform::GltfLoader::loadRig(file, rig, error)) << error;
    EXPECT_FALSE(rig.nodes.empty());
    // What the loader noticed but could still read (the renderer logs these).
    std::string noticed;
    for (const std::string& w : mesh.warnings) {
        noticed += "mesh: " + w + "\n";
    }
    for (const std::string& w : rig.warnings) {
        noticed += "rig: " + w + "\n";
    }
    EXPECT_EQ(noticed, "");
    EXPECT_EQ(complaints(since), "");
}

INSTANTIATE_TEST_SUITE_P(Models, ContentModel, ::testing::ValuesIn(filesIn("models", ".glb")),
                         testName);

class ContentTemplate : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentTemplate, LoadsAndSpawnsWithoutAWord) {
    test::TestEngine e(content(), true);
    const std::size_t since = platform::Log::capturedTotal();
    std::string error;
    std::shared_ptr<const platform::Template> t = e->templates().get(GetParam(), error);
    ASSERT_NE(t, nullptr) << error;
    readDrawables({&t->prototype()});
    e->instantiate(*t, glm::vec3(0, 1, 0));
    e->runFor(1.0);
    EXPECT_EQ(complaints(since), "");
}

INSTANTIATE_TEST_SUITE_P(Templates, ContentTemplate,
                         ::testing::ValuesIn(filesIn("templates", ".json")), testName);

class ContentScene : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentScene, LoadsHeadlessAndRunsASecondWithoutAWord) {
    test::TestEngine e(content(), true);
    ASSERT_EQ(e->scenes().registryError(), "");
    const std::size_t since = platform::Log::capturedTotal();
    e.load(GetParam());
    EXPECT_EQ(e->scenes().currentName(), GetParam());
    const std::vector<platform::SceneObject*> roots = e->world().roots();
    readDrawables({roots.begin(), roots.end()});
    e->runFor(1.0);
    EXPECT_EQ(complaints(since), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, ContentScene, ::testing::ValuesIn(buildList()), testName);

}  // namespace
