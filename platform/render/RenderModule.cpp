#include "platform/render/RenderModule.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/CpuClock.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/GpuResources.h"
#include "platform/render/QualityChooser.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"
#include "platform/store/Prefs.h"

namespace platform {
namespace {

// Frames after a scene change that the automatic quality choice does not time: they carry the
// new scene's uploads and shader builds.
constexpr int kLoadSettleFrames = 10;

}  // namespace

RenderModule::RenderModule(Engine& engine)
    : assets_(std::make_shared<RenderAssets>(engine.contentDir())) {
    registerRenderTypes();
    // Runs on the loading thread for every scene prepared from now on. It holds the assets, not
    // the module, and the module turns it off when it goes.
    engine.scenes().addPrepareHook(
        [assets = assets_](PreparedScene& scene, std::any&, std::string&) {
            assets->warm(scene.roots);
            return true;
        });
}

RenderModule::~RenderModule() {
    assets_->setEnabled(false);
    if (ready_) {
        // The window should have shut graphics down while its context was current; by now the
        // GL objects may belong to nobody, so they are only forgotten.
        Log::warning("RENDER: the renderer went away with its GL objects still made");
    }
}

bool RenderModule::initGraphics(bool es, std::string& error) {
    shutdownGraphics();
    gpu_ = std::make_unique<GpuResources>(assets_);
    scene_ = std::make_unique<SceneRenderer>();
    ui_ = std::make_unique<UiRenderer>();
    if (!scene_->init(*gpu_, es, error)) {
        error = "RENDER: " + error;
        shutdownGraphics();
        return false;
    }
    if (!ui_->init(es, fontDir_, error)) {
        error = "RENDER: " + error;
        shutdownGraphics();
        return false;
    }
    ready_ = true;
    return true;
}

void RenderModule::shutdownGraphics() {
    if (ui_) {
        ui_->release();
    }
    if (scene_) {
        scene_->release();
    }
    if (gpu_) {
        gpu_->release();
    }
    ui_.reset();
    scene_.reset();
    gpu_.reset();
    ready_ = false;
    quality_ = -1;
    chooser_.reset();
}

void RenderModule::beginFrame(Engine& engine) {
    // Before the frame's updates, so that the whole frame draws at one preset.
    applyQuality(engine);
}

void RenderModule::setQualityOverride(std::optional<int> choice) {
    qualityOverride_ = choice;
}

int RenderModule::qualityChoice(Engine& engine) const {
    return qualityOverride_ ? *qualityOverride_ : QualitySettings::choice(engine.prefs());
}

void RenderModule::applyQuality(Engine& engine) {
    if (!ready_) {
        return;
    }
    const int choice = qualityChoice(engine);
    int preset = choice - 1;
    if (choice == QualitySettings::kAuto) {
        if (measuredQuality_ >= 0) {
            preset = measuredQuality_;
        } else {
            if (!chooser_) {
                chooser_ = std::make_unique<QualityChooser>(QualityPreset::kDefault,
                                                            QualityPreset::kCount);
            }
            preset = chooser_->preset();
        }
    } else {
        chooser_.reset();
    }
    preset = std::clamp(preset, 0, QualityPreset::kCount - 1);
    if (preset == quality_) {
        return;
    }
    quality_ = preset;
    const QualityPreset& q = QualityPreset::at(preset);
    SceneRenderer::Options o{q.renderScale, q.shadowResolution, q.drawDistance, q.targetInterval,
                             q.softShadows, q.smoothUpscale,    q.effectDensity};
    scene_->setOptions(o);
    gpu_->setTrilinear(q.trilinear);
}

void RenderModule::timeFrame(Engine& engine) {
    if (!chooser_) {
        return;
    }
    // Frames of play: the world drawn into the window while the game runs, a little after the
    // scene came. Menus, pauses and loading screens say nothing about the level's cost.
    if (!scene_->drewWorld() || !engine.time().running() || framesSinceLoad_ <= kLoadSettleFrames) {
        return;
    }
    if (chooser_->addFrame(engine.time().unscaledDeltaTime()) && chooser_->decided()) {
        measuredQuality_ = chooser_->preset();
        chooser_.reset();
        Log::info(std::string("RENDER: drawing quality \"") +
                  QualityPreset::at(measuredQuality_).name +
                  "\" chosen from the frame rate in play");
        return;
    }
    // The offscreen driver (and some others) would queue frames without waiting for them:
    // finishing each one makes its time the real cost of drawing it.
    glFinish();
}

void RenderModule::render(Engine& engine) {
    if (!ready_) {
        return;
    }
    applyQuality(engine);
    const double cpuStart = threadCpuSeconds();
    stats_ = RenderStats{};
    lastDrawnFrame_ = engine.time().frameCount();
    gpu_->setFrame(lastDrawnFrame_);
    double now = engine.time().unscaledTimeAsDouble();
    float dt = lastUnscaled_ < 0 ? 1.0f / 60.0f : static_cast<float>(now - lastUnscaled_);
    lastUnscaled_ = now;
    scene_->render(engine, *gpu_, framebuffer_, stats_, viewOverride_);
    ui_->draw(engine, *gpu_, framebuffer_, dt, stats_);
    ++framesDrawn_;
    ++framesSinceLoad_;
    drawnQuality_ = quality_;
    drawnSceneSize_ = scene_->sceneSize();
    stats_.cpuMilliseconds = (threadCpuSeconds() - cpuStart) * 1000.0;
    stats_.ownMilliseconds = std::max(stats_.cpuMilliseconds - stats_.driverMilliseconds, 0.0);
    timeFrame(engine);
    // A GL error means a fault of ours or of the driver; say so once per kind, not every frame.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (reportedErrors_.insert(e).second) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04x", e);
            Log::error(std::string("RENDER: GL error ") + code + " while drawing a frame");
        }
    }
}

void RenderModule::sceneLoaded(Engine& engine) {
    framesSinceLoad_ = 0;
    if (!ready_) {
        assets_->clearDecoded();
        return;
    }
    // What the scene before last used and this one does not is let go; what the new scene
    // needs was decoded while it was prepared and is uploaded by its first frame.
    // A load between frames (tools, tests) comes after this frame's drawing, so the new scene's
    // first drawing is the next frame's.
    std::uint64_t now = engine.time().frameCount();
    gpu_->collect(lastSceneFrame_);
    lastSceneFrame_ = lastDrawnFrame_ == now ? now + 1 : now;
}

Bitmap RenderModule::readFramebuffer() const {
    Bitmap out(std::max(framebuffer_.x, 1), std::max(framebuffer_.y, 1));
    if (!ready_) {
        return out;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, out.width(), out.height(), GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
    out.flipRows();
    // The window's alpha is whatever blending left there; a picture of the screen is opaque.
    auto& px = out.pixels();
    for (std::size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    return out;
}

}  // namespace platform
