#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/EngineModule.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ViewPose.h"

namespace platform {

class Engine;
class GpuResources;
class QualityChooser;
class RenderAssets;
class SceneRenderer;
class UiRenderer;

/// Draws the frame in window mode (the engine's render step): every enabled camera's view in
/// depth order, then the interface. Components only hold data; this module uploads meshes and
/// textures on first use, and decodes the models and textures of a scene that is being prepared
/// on the loading thread, so a scene change does not stall the window.
///
/// How much it draws follows the quality preset in the progress store (QualitySettings): the
/// render scale, the shadow map, the draw distance and the effects' density. While the game is
/// to choose the preset itself and has not yet, the first frames of play are timed (each one
/// finished, so the times are what the machine really holds) and a QualityChooser settles on
/// the highest preset that keeps 60 frames a second; the choice is kept for the run.
///
/// The window owns the GL context: it calls initGraphics() once the context is current and
/// shutdownGraphics() before destroying it. Without graphics, render() does nothing.
class RenderModule final : public EngineModule {
public:
    explicit RenderModule(Engine& engine);
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    /// Makes shaders, buffers, the font atlas and ImGui's backend in the current context. `es`:
    /// a GL ES 3 context. False with `error` set when something could not be made.
    bool initGraphics(bool es, std::string& error);
    /// Frees every GL object; the context must still be current.
    void shutdownGraphics();
    bool graphicsReady() const { return ready_; }

    /// The size in pixels of what is drawn into (the window's drawable).
    void setFramebufferSize(glm::ivec2 size) { framebuffer_ = size; }
    glm::ivec2 framebufferSize() const { return framebuffer_; }

    /// Reads back what the last frame drew into the window, top row first.
    Bitmap readFramebuffer() const;

    /// Draws the main camera's view from `pose` instead of from the camera's node (the camera's
    /// lens, viewport and clearing stay); nothing: from the camera. Other cameras (a minimap)
    /// are untouched.
    void setViewOverride(std::optional<ViewPose> pose) { viewOverride_ = pose; }
    const std::optional<ViewPose>& viewOverride() const { return viewOverride_; }

    const RenderStats& lastStats() const { return stats_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    /// Folder of the interface fonts (DejaVu); set before initGraphics.
    void setFontDir(std::string dir) { fontDir_ = std::move(dir); }
    RenderAssets& assets() { return *assets_; }
    GpuResources* gpu() { return gpu_.get(); }

    /// The preset the last frame was drawn with: the chosen one, or the one being tried while
    /// the automatic choice measures (QualityPreset::all() index); -1 before the first frame.
    int qualityPreset() const { return drawnQuality_; }
    /// Whether the automatic choice is timing frames now.
    bool measuringQuality() const { return chooser_ != nullptr; }
    /// What the automatic choice found in this run (a preset), or -1 while it has not.
    int measuredQuality() const { return measuredQuality_; }
    /// Draws with `choice` (QualitySettings' numbering) in this run whatever the store says, as
    /// the --quality flag asks; nothing: the stored choice again.
    void setQualityOverride(std::optional<int> choice);
    /// The size the 3D view was drawn at in the last frame (the window's, times the render
    /// scale).
    glm::ivec2 sceneSize() const { return drawnSceneSize_; }

    void beginFrame(Engine& engine) override;
    void render(Engine& engine) override;
    void sceneLoaded(Engine& engine) override;

private:
    void applyQuality(Engine& engine);
    int qualityChoice(Engine& engine) const;
    /// Feeds the automatic choice with the frame just drawn, if it was a frame of play.
    void timeFrame(Engine& engine);

    std::shared_ptr<RenderAssets> assets_;
    std::unique_ptr<GpuResources> gpu_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    glm::ivec2 framebuffer_{1280, 720};
    std::string fontDir_ = "/usr/share/fonts/truetype/dejavu";
    RenderStats stats_;
    std::optional<ViewPose> viewOverride_;
    bool ready_ = false;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t lastSceneFrame_ = 0;
    std::uint64_t lastDrawnFrame_ = 0;
    double lastUnscaled_ = -1;
    std::set<unsigned> reportedErrors_;
    std::unique_ptr<QualityChooser> chooser_;
    int quality_ = -1;
    int measuredQuality_ = -1;
    int drawnQuality_ = -1;
    glm::ivec2 drawnSceneSize_{0};
    std::optional<int> qualityOverride_;
    /// Frames drawn since the scene last changed (the first ones carry the change's uploads).
    int framesSinceLoad_ = 0;
};

}  // namespace platform
