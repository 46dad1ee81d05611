// Decoding ahead: what a scene being prepared will draw is read on the loading thread, camera
// targets are never mistaken for files, and what cannot be read is said once.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "helpers/TestEngine.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderTypes.h"

using platform::RenderAssets;

namespace {

// Checks how pictures and models are found, decoded ahead and reported when they cannot be read.
// The first test loads a scene asynchronously with a prepare hook that warms the asset store, then
// asks the store what it holds. The others call the store directly, and no window or graphics
// context is opened.
const std::filesystem::path kContent = std::filesystem::path(MP_TEST_SCENES) / "render";

}  // namespace

TEST(RenderAssets, ASceneBeingPreparedHasItsPicturesAndModelsDecodedOnTheLoadingThread) {
    platform::registerRenderTypes();
    // Starts as the id of no thread; the hook fills it in during the load and it is compared once
    // the load is done.
    std::thread::id warmedOn;
    // views.json lives outside the fixtures' build list, so copy it into a content folder of
    // its own where it is the first scene.
    test::TempDir content;
    std::filesystem::copy(kContent, content.path(), std::filesystem::copy_options::recursive);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the engine is given the folder.
    std::ofstream(content.path() / "registry.json")
        << R"({"scenes": [{"name": "views", "file": "views.json"}]})";
    test::TestEngine e(content.path());
    auto assets = std::make_shared<RenderAssets>(content.path());
    // The hook captures by reference, so warmedOn and assets have to outlive the load.
    e->scenes().addPrepareHook([&](platform::PreparedScene& scene, std::any&, std::string&) {
        warmedOn = std::this_thread::get_id();
        assets->warm(scene.roots);
        return true;
    });
    auto op = e->scenes().loadSceneAsync("views");
    // The load is moved on by stepping the engine here. The limit of 500 turns, each sleeping at
    // least 2 ms, makes a stuck load fail the check below after a second or more instead of
    // hanging.
    for (int i = 0; i < 500 && !op->isDone() && !op->failed(); ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(op->isDone()) << op->error();
    EXPECT_NE(warmedOn, std::this_thread::get_id());
    EXPECT_TRUE(assets->holds("purple"));
    EXPECT_TRUE(assets->holds("green"));
    EXPECT_TRUE(assets->holds("model:crate.gltf"));
    EXPECT_FALSE(assets->holds("box")) << "primitives are made when needed, in no time";
    EXPECT_TRUE(assets->isTargetName("minimap"));
    EXPECT_FALSE(e.logged("texture \"minimap\"")) << "a camera's target is not a file";
    EXPECT_EQ(assets->texture("minimap"), nullptr);
    // Asked again because the texture call just above is a second chance to go looking for a file.
    EXPECT_FALSE(e.logged("texture \"minimap\""));

    // Once uploaded, the copy goes.
    assets->forget("purple");
    EXPECT_FALSE(assets->holds("purple"));
}

TEST(RenderAssets, WhatCannotBeReadIsReportedOnce) {
    test::TestEngine e(kContent);
    // Marks the place in the log, so that only lines written from here on are counted.
    const std::size_t start = platform::Log::capturedTotal();
    RenderAssets assets(kContent);
    EXPECT_EQ(assets.texture("nothere"), nullptr);
    EXPECT_EQ(assets.texture("nothere"), nullptr);
    EXPECT_EQ(assets.mesh("model:nothere.glb"), nullptr);
    EXPECT_EQ(assets.mesh("model:nothere.glb"), nullptr);
    EXPECT_EQ(assets.texture("../escape"), nullptr);
    int textureLines = 0, modelLines = 0;
    for (const auto& line : platform::Log::capturedSince(start)) {
        // The comparison adds 1 for a matching line and 0 otherwise.
        textureLines += line.text.find("cannot load texture \"nothere\"") != std::string::npos;
        modelLines += line.text.find("cannot draw mesh \"model:nothere.glb\"") != std::string::npos;
    }
    EXPECT_EQ(textureLines, 1);
    EXPECT_EQ(modelLines, 1);
}

TEST(RenderAssets, TextureNamesFindTheirFiles) {
    RenderAssets assets(kContent);
    auto expect = [&](const char* name, const char* file) {
        // A null file means the name must find nothing.
        auto found = assets.textureFile(name);
        if (file == nullptr) {
            EXPECT_FALSE(found.has_value()) << name;
        } else {
            ASSERT_TRUE(found.has_value()) << name;
            EXPECT_EQ(found->filename(), file) << name;
        }
    };
    expect("green", "green.png");
    expect("green.png", "green.png");
    // An extension that is given counts: this does not fall back to green.png.
    expect("green.jpg", nullptr);
    expect("nothere", nullptr);
    expect("../textures/green", nullptr);
    expect("/etc/passwd", nullptr);
    expect("", nullptr);
}
