// The drawing components as data: registered for scene files, loaded and run headless with no
// GL at all, materials shared by name, and bad values refused or reported.
#include <gtest/gtest.h>

#include <fstream>

#include "helpers/TestEngine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTypes.h"

using platform::Camera;
using platform::MeshRenderer;

namespace {

// Loads scene files into an engine without a window and reads the drawing components back as plain
// data. Two helpers do the loading: one takes a fixture file that has to load, the other wraps a
// single component in a scene of its own and hands back the result and the error text. The tests
// then follow materials through the library that shares them, and check that bad fields, mesh
// names and material files produce the right message.
const std::filesystem::path kContent = std::filesystem::path(MP_TEST_SCENES) / "render";

// A failed load is recorded here, but the ASSERT leaves only this helper and the calling test
// carries on.
void loadFile(test::TestEngine& e, const std::filesystem::path& file) {
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
}

// Writes a scene of one object with `component` and tries to load it.
bool loadOne(test::TestEngine& e, const test::TempDir& dir, const std::string& component,
             std::string& error) {
    // Each call overwrites the same file, so one folder serves a whole table of cases.
    std::filesystem::path file = dir.path() / "one.json";
    // The stream is a temporary and closes at the end of this statement, so the text is complete
    // on disk before the load reads it.
    std::ofstream(file) << "{\"objects\": [{\"name\": \"Thing\", \"components\": [" << component
                        << "]}]}";
    return e->scenes().loadFileNow(file, error);
}

}  // namespace

TEST(RenderComponents, SceneFileFieldsLoadHeadless) {
    platform::registerRenderTypes();
    platform::registerRenderTypes();  // twice is harmless
    test::TestEngine e(kContent);
    loadFile(e, kContent / "components.json");
    e->step();

    platform::SceneObject* eye = e->world().findPath("Eye");
    ASSERT_NE(eye, nullptr);
    std::vector<Camera*> cams = eye->getComponents<Camera>();
    // The count is asserted first because the checks below index the list. Order matters too: 0 is
    // the camera with the partial viewport, 1 the orthographic one that draws into a texture.
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[0]->fieldOfView, 50);
    EXPECT_EQ(cams[0]->nearClip, 0.5f);
    EXPECT_EQ(cams[0]->farClip, 250);
    EXPECT_EQ(cams[0]->depth, 2);
    EXPECT_EQ(cams[0]->clearFlags, platform::CameraClear::DepthOnly);
    EXPECT_EQ(cams[0]->viewportRect, glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_TRUE(cams[1]->orthographic);
    EXPECT_EQ(cams[1]->targetTexture, "minimap");
    EXPECT_EQ(cams[1]->targetWidth, 128);
    // Both cameras sit on one object, yet the main one must be the camera that draws to the
    // window, not the one with a target texture.
    EXPECT_EQ(Camera::main(), cams[0]);

    auto* light = e->world().findPath("Sun")->getComponent<platform::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->intensity, 1.5f);
    EXPECT_FALSE(light->shadows);
    EXPECT_EQ(light->shadowResolution, 1024);
    auto* settings = e->world().findPath("Sun")->getComponent<platform::RenderSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->fog);
    EXPECT_EQ(settings->fogMode, platform::FogMode::ExponentialSquared);
    EXPECT_EQ(settings->fogDensity, 0.02f);

    auto* plain = e->world().findPath("Plain")->getComponent<MeshRenderer>();
    EXPECT_EQ(plain->mesh, "model:crate.gltf");
    EXPECT_EQ(plain->effectiveTexture(), "purple");
    // Tiling comes first and offset last, so 1, 1, 0, 0 leaves the mesh's coordinates as they are.
    EXPECT_EQ(plain->uvTransform(), glm::vec4(1, 1, 0, 0));
}

TEST(RenderComponents, RenderersNamingOneMaterialShareIt) {
    test::TestEngine e(kContent);
    loadFile(e, kContent / "components.json");
    auto* painted = e->world().findPath("Painted")->getComponent<MeshRenderer>();
    auto* also = e->world().findPath("AlsoPainted")->getComponent<MeshRenderer>();
    ASSERT_TRUE(painted->material);
    // Compares addresses, since two equal copies would not pass on a later change.
    EXPECT_EQ(painted->material.get(), also->material.get());
    EXPECT_EQ(painted->material.name(), "Paint");
    // The renderer's colour tints the material's; tilings multiply, the offset is the
    // material's.
    EXPECT_EQ(painted->effectiveColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // 4 and 3 are the products of the renderer's and the material's tilings; 0.25 and 0 are the
    // material's offset.
    EXPECT_EQ(painted->uvTransform(), glm::vec4(4, 3, 0.25f, 0));
    EXPECT_EQ(also->effectiveTexture(), "green");
    EXPECT_FALSE(painted->castShadows);

    // The game puts a skin on every user at once.
    painted->material->mainTexture = "purple";
    // The write went through the other renderer's reference; it shows here because both point at
    // one object.
    EXPECT_EQ(also->effectiveTexture(), "purple");
    // Asking by name from code, with no scene file involved, must also reach the object in use.
    platform::MaterialRef again = platform::MaterialRef::named("Paint");
    EXPECT_EQ(again.get(), also->material.get());
}

// The library may hand out a material that is in use but must not keep it alive itself. The file
// says "one" and the held copy is changed to "two": while it is held, a second request sees "two";
// once it is let go, the next request reads the file and sees "one".
TEST(RenderComponents, MaterialLivesWhileHeldAndIsReadAfreshAfterwards) {
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "materials");
    std::ofstream(content.path() / "materials" / "Skin.json") << R"({"mainTexture": "one"})";
    std::string error;
    auto& lib = platform::MaterialLibrary::instance();
    std::shared_ptr<platform::Material> held = lib.get(content.path(), "Skin", error);
    ASSERT_NE(held, nullptr) << error;
    held->mainTexture = "two";
    EXPECT_EQ(lib.get(content.path(), "Skin", error)->mainTexture, "two");
    // This was the last owner, as the pointer returned in the line above was a temporary and is
    // already gone.
    held.reset();
    EXPECT_EQ(lib.get(content.path(), "Skin", error)->mainTexture, "one");
    // Another content folder has materials of its own under the same name.
    test::TempDir other;
    // This folder has no material file at all, and the library still returns a plain material, not
    // null.
    EXPECT_EQ(lib.get(other.path(), "Skin", error)->mainTexture, "");
}

TEST(RenderComponents, MaterialWithoutAFileStartsPlainWithOneWarning) {
    test::TestEngine e(kContent);
    loadFile(e, kContent / "components.json");
    auto* r = e->world().findPath("Unfiled")->getComponent<MeshRenderer>();
    ASSERT_TRUE(r->material);
    // One number fills all four channels, which is opaque white.
    EXPECT_EQ(r->material->color, glm::vec4(1));
    EXPECT_EQ(r->material->mainTexture, "");
    EXPECT_TRUE(e.logged("material \"NoFileForThis\" has no file materials/NoFileForThis.json"));
}

TEST(RenderComponents, BadValuesAreRefusedOrReported) {
    test::TestEngine e(kContent);
    test::TempDir dir;
    struct Case {
        const char* component;
        const char* expect;  // in the refusal; empty: the scene loads
    };
    // Each case is refused while loading, and the message has to name the culprit. A broken
    // material file is reported by its own path and line, not the scene's, and "shadow" is refused
    // because the light's field is called "shadows".
    const Case cases[] = {
        {R"({"type": "Camera", "clearFlags": "Skybox"})", "clearFlags"},
        {R"({"type": "Camera", "fieldOfView": "wide"})", "fieldOfView"},
        {R"({"type": "RenderSettings", "fogMode": "Thick"})", "fogMode"},
        {R"({"type": "MeshRenderer", "material": 3})", "material name"},
        {R"({"type": "MeshRenderer", "material": "Broken"})", "materials/Broken.json:4:"},
        {R"({"type": "MeshRenderer", "material": "../escape"})", "bad material name"},
        {R"({"type": "Light", "shadow": true})", "shadow"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from an earlier one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(loadOne(e, dir, c.component, error)) << c.component;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.component << " -> " << error;
    }
}

TEST(RenderComponents, AMeshThatCanNeverDrawIsReportedWhenItWakes) {
    test::TestEngine e(kContent);
    test::TempDir dir;
    std::string error;
    // Unlike a bad material name, an unknown mesh name does not stop the scene from loading; it is
    // only logged.
    ASSERT_TRUE(loadOne(e, dir, R"({"type": "MeshRenderer", "mesh": "cube"})", error)) << error;
    EXPECT_TRUE(e.logged("RENDER: \"Thing\": unknown mesh \"cube\""));
    for (const char* good : {"box", "plane", "cylinder", "sphere", "capsule", "model:car.glb"}) {
        EXPECT_TRUE(MeshRenderer::validMesh(good)) << good;
    }
    // Refused in turn: no name, a prefix without a file, a path that climbs out of its folder, and
    // a primitive in the wrong case.
    for (const char* bad : {"", "model:", "model:../x.glb", "Box"}) {
        EXPECT_FALSE(MeshRenderer::validMesh(bad)) << bad;
    }
}

TEST(RenderComponents, MaterialFilesAreCheckedKeyByKey) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {R"({"colour": [1, 1, 1, 1]})", "unknown key \"colour\""},
        {R"({"color": [1, 1, 1]})", "\"color\" expects four numbers"},
        {R"({"mainTexture": 5})", "\"mainTexture\" expects a texture name"},
        {R"({"tiling": "2x2"})", "\"tiling\" expects two numbers"},
        {R"([1, 2])", "holds one object"},
        {"{\n  \"color\": [1, 1, 1, 1],,\n}", "m.json:2:"},
    };
    for (const Case& c : cases) {
        platform::Material m;
        // A marker set before parsing, to show whether a refused text wrote anything into the
        // material.
        m.mainTexture = "kept";
        std::string error;
        // The text is passed in directly; "m.json" is only the name that messages carry, and no
        // such file is written.
        EXPECT_FALSE(platform::Material::parse("m.json", c.text, m, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(m.mainTexture, "kept") << "a refused file changes nothing";
    }
}
