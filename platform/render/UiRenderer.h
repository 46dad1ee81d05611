#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/render/RenderStats.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace platform {

class CanvasScaler;
class Engine;
class GpuResources;
class Image;
class SceneObject;
class Text;
struct GuiItem;
struct GuiRect;
struct UiRect;

/// Draws the interface over the 3D view through Dear ImGui's draw lists: every canvas in sort
/// order (images with their fill, texts in DejaVu Sans, buttons' pressed and non-interactable
/// looks), clipped to the letter-boxed canvas area, then the immediate-mode pass's items on top.
/// Items of the pass that name an interface object as their layer are drawn right after that
/// object instead, in its canvas's stacking.
/// Places come from the interface's own CanvasScaler, the same mapping its hit test uses.
class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Makes the ImGui context, the font atlas and ImGui's GL backend. `fontDir` holds
    /// DejaVuSans.ttf and DejaVuSans-Bold.ttf; without them ImGui's own font is used (logged).
    bool init(bool es, const std::string& fontDir, std::string& error);
    void release();

    /// Draws the interface for a window of `screen` pixels into the bound framebuffer.
    void draw(Engine& engine, GpuResources& gpu, glm::ivec2 screen, float deltaTime,
              RenderStats& stats);

private:
    struct FontSet {
        ImFont* fonts[3] = {nullptr, nullptr, nullptr};
        int count = 0;
    };

    ImFont* pick(const FontSet& set, float pixelSize) const;
    void drawObject(ImDrawList& list, SceneObject& object, const CanvasScaler& scaler,
                    GpuResources& gpu, RenderStats& stats);
    void drawImage(ImDrawList& list, const Image& image, const GuiRect& rect, glm::vec4 tint,
                   GpuResources& gpu);
    void drawText(ImDrawList& list, const Text& text, const GuiRect& rect, float scale,
                  glm::vec4 tint);
    void drawGuiItem(ImDrawList& list, const GuiItem& item, GpuResources& gpu);
    void drawGuiImage(ImDrawList& list, const GuiItem& item, GpuResources& gpu);
    void drawTextBlock(ImDrawList& list, ImFont* font, float pixelSize, const std::string& text,
                       const GuiRect& rect, int alignment, glm::vec4 color, bool wrap);

    ImGuiContext* context_ = nullptr;
    FontSet regular_;
    FontSet bold_;
    bool backend_ = false;
};

}  // namespace platform
