/*
 * Draws the whole user interface of a frame: it gathers shapes and text in ImGui's background draw
 * list and hands that to ImGui's OpenGL backend. A successful init must come first, since it
 * creates the private ImGui context and font sets that the drawing relies on. In draw, canvas
 * objects go down in draw order with the recorded GuiItems attached to them right behind, and the
 * remaining items follow on top. Both routes meet in drawTextBlock for text, and in toColor and
 * textureId for colours and textures. Rectangles are in screen pixels with y pointing down, so
 * clockwise means growing angles throughout.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/CpuClock.h"
#include "platform/render/GpuResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiRaycaster.h"

namespace platform {
namespace {

// Baked sizes: a text is drawn from the smallest that is not much smaller than it, so glyphs
// are scaled down (crisp) rather than up (blurred) in the common sizes.
constexpr float kRegularSizes[] = {20, 40, 80};
constexpr float kBoldSizes[] = {24, 48};

// Latin-1, Latin Extended-A, general punctuation (dashes, quotes, ellipsis) and the euro sign.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010,
                                    0x205E, 0x20AC, 0x20AC, 0};

// Looks of a button's graphic, multiplied into its colour.
constexpr glm::vec4 kPressedTint{0.78f, 0.78f, 0.78f, 1};
constexpr glm::vec4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

ImU32 toColor(glm::vec4 c) {
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    return IM_COL32(
        static_cast<int>(std::lround(c.x * 255)), static_cast<int>(std::lround(c.y * 255)),
        static_cast<int>(std::lround(c.z * 255)), static_cast<int>(std::lround(c.w * 255)));
}

// ImGui's texture handle is pointer-sized while a GL texture name is a small integer, so the name
// is widened first and then reinterpreted. The OpenGL backend turns it back into a name when it
// binds.
ImTextureID textureId(const GpuTexture& t) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(t.id));
}

// The look a button gives its own graphic: the image on its object, or the text when it has no
// image.
glm::vec4 buttonTint(const SceneObject& object) {
    const Button* b = object.getComponent<Button>();
    // A button component that is switched off leaves the graphic untinted, unlike one that is
    // merely not interactable, which greys it.
    if (b == nullptr || !b->enabled()) {
        return glm::vec4(1);
    }
    // Tested before the pressed state, so a button that is not interactable keeps its disabled
    // look even while pressedVisual() is true.
    if (!b->interactable) {
        return kDisabledTint;
    }
    return b->pressedVisual() ? kPressedTint : glm::vec4(1);
}

// A point on the rectangle's edge in direction `angle` from its centre (y down).
ImVec2 edgePoint(const ImVec2& c, float hw, float hh, float angle) {
    // Finds how far the ray runs before meeting a vertical side (tx) and a horizontal side (ty);
    // the nearer one is the edge. With hw 50, hh 20 and 45 degrees, tx is about 70.7 and ty about
    // 28.3, so the point lies 20 right and 20 down. A direction parallel to a side gets 1e30 for
    // it instead of dividing by zero, so the other side wins.
    float dx = std::cos(angle), dy = std::sin(angle);
    float tx = std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f;
    float ty = std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return ImVec2(c.x + dx * t, c.y + dy * t);
}

}  // namespace

UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(bool es, const std::string& fontDir, std::string& error) {
    release();
    IMGUI_CHECKVERSION();
    // Read after release(), so it cannot be this renderer's own destroyed context. The failure
    // paths below put it back; on success the new context stays current.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // The interface is ours: ImGui only draws, so it keeps no settings file and takes no input.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    const std::filesystem::path regular = std::filesystem::path(fontDir) / "DejaVuSans.ttf";
    const std::filesystem::path bold = std::filesystem::path(fontDir) / "DejaVuSans-Bold.ttf";
    // Loads one file at several sizes. count rises only after a size has loaded, so entries below
    // count are non-null. It returns false for a missing file or a failed size, possibly leaving a
    // partly filled set that the fallbacks below replace. Sizes must ascend, because pick takes
    // the first that fits.
    auto addSet = [&](const std::filesystem::path& file, const float* sizes, int n, FontSet& set) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            ImFontConfig cfg;
            // Small sizes get horizontal oversampling for smoother edges; large ones do not
            // need it and would fill the atlas.
            cfg.OversampleH = sizes[i] <= 24 ? 2 : 1;
            cfg.OversampleV = 1;
            // ImGui keeps the pointer to the glyph ranges instead of copying them, so the table
            // has to outlive the atlas build; kGlyphRanges has static storage for that reason.
            set.fonts[i] =
                io.Fonts->AddFontFromFileTTF(file.string().c_str(), sizes[i], &cfg, kGlyphRanges);
            if (set.fonts[i] == nullptr) {
                return false;
            }
            set.count = i + 1;
        }
        return true;
    };
    // The counts 3 and 2 repeat the lengths of the size arrays and must change together with them,
    // within the room FontSet has.
    bool haveRegular = addSet(regular, kRegularSizes, 3, regular_);
    bool haveBold = addSet(bold, kBoldSizes, 2, bold_);
    if (!haveRegular) {
        Log::warning("RENDER: no font at " + regular.string() +
                     " (fonts-dejavu-core); texts use ImGui's built-in font");
        // Clears sizes loaded before a later one failed, so the set holds just the built-in font
        // and count matches it.
        regular_ = FontSet{};
        regular_.fonts[0] = io.Fonts->AddFontDefault();
        regular_.count = 1;
    }
    // Has to follow the regular fallback, so that bold copies a set with at least one font.
    // Sharing the pointers is fine because the atlas owns the fonts, not the sets.
    if (!haveBold) {
        bold_ = regular_;
    }
    // Building here, rather than on first use, lets a failure be reported through error. On
    // failure release() runs before the previous context is restored, since release() makes this
    // renderer's context current itself.
    if (!io.Fonts->Build()) {
        error = "the font atlas could not be built";
        release();
        ImGui::SetCurrentContext(previous);
        return false;
    }
    // The string becomes the first line of ImGui's own shaders, so it must suit the kind of GL
    // context in use. That context has to be current on this thread.
    if (!ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core")) {
        error = "Dear ImGui's OpenGL backend did not start";
        release();
        ImGui::SetCurrentContext(previous);
        return false;
    }
    // Set only once the backend has started, so that release() after a failed start does not shut
    // down a backend that never ran.
    backend_ = true;
    return true;
}

// Does nothing without a context, which lets init call it at its start and on its failure paths.
void UiRenderer::release() {
    if (context_ == nullptr) {
        return;
    }
    // The backend keeps its state in the current ImGui context, so this context must be current
    // for the shutdown, and the shutdown must come before the context is destroyed.
    ImGui::SetCurrentContext(context_);
    if (backend_) {
        ImGui_ImplOpenGL3_Shutdown();
        backend_ = false;
    }
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    // The font pointers belonged to the atlas that went with the context; clearing them leaves
    // none dangling.
    regular_ = FontSet{};
    bold_ = FontSet{};
}

// Takes the first baked size of at least 90% of the wanted one. With 20, 40 and 80, a 22 px text
// needs 19.8 and gets 20, while 23 px needs 20.7 and gets 40. Above the largest, the last font is
// scaled up. The set must not be empty, or the final index would be -1.
ImFont* UiRenderer::pick(const FontSet& set, float pixelSize) const {
    for (int i = 0; i < set.count; ++i) {
        if (set.fonts[i]->FontSize >= pixelSize * 0.9f) {
            return set.fonts[i];
        }
    }
    return set.fonts[set.count - 1];
}

// Splits the text into lines, wrapping if asked, then places the block in rect. alignment packs
// row * 3 + column: 5 gives column 2 (right) and row 1 (middle). Nothing is clipped here, so text
// too large for the rectangle runs past its edges.
void UiRenderer::drawTextBlock(ImDrawList& list, ImFont* font, float pixelSize,
                               const std::string& text, const GuiRect& rect, int alignment,
                               glm::vec4 color, bool wrap) {
    if (text.empty() || pixelSize <= 0.5f || color.w <= 0) {
        return;
    }
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    // Lines are collected before drawing because middle and lower alignment need their number to
    // find the first y.
    std::vector<Line> lines;
    const float scale = pixelSize / font->FontSize;
    const char* s = text.data();
    const char* const end = s + text.size();
    // The test includes end so that a trailing newline yields a last empty line: for "a\n" the
    // second round starts at end, adds an empty line and then steps past it. Empty paragraphs also
    // add a line through the do-while, keeping their height.
    while (s <= end) {
        const char* paragraphEnd = std::find(s, end, '\n');
        do {
            const char* lineEnd = paragraphEnd;
            if (wrap && rect.width > 0) {
                lineEnd = font->CalcWordWrapPositionA(scale, s, paragraphEnd, rect.width);
                if (lineEnd == s && s < paragraphEnd) {
                    ++lineEnd;  // a word wider than the box still advances
                }
            }
            // Trailing spaces would push centred and right-aligned lines to the left, and the '\r'
            // of a Windows line ending would be treated as a character.
            const char* trimmed = lineEnd;
            while (trimmed > s && (trimmed[-1] == ' ' || trimmed[-1] == '\r')) {
                --trimmed;
            }
            float width = font->CalcTextSizeA(pixelSize, 1e30f, 0, s, trimmed).x;
            lines.push_back({s, trimmed, width});
            s = lineEnd;
            // Spaces at a wrap point are swallowed so the next line starts with a word. Those at
            // the start of a paragraph stay, as this runs only after a line has been taken.
            while (s < paragraphEnd && *s == ' ') {
                ++s;
            }
        } while (s < paragraphEnd);
        s = paragraphEnd + 1;
    }
    // Lines stand exactly one text size apart. Three lines of 20 px in a rectangle 100 px high,
    // middle row, start (100 - 60) / 2 = 20 px below its top.
    const float lineHeight = pixelSize;
    const float total = lineHeight * static_cast<float>(lines.size());
    const int column = alignment % 3;  // 0 left, 1 centre, 2 right
    const int row = alignment / 3;     // 0 upper, 1 middle, 2 lower
    float y = row == 0   ? rect.y
              : row == 1 ? rect.y + (rect.height - total) * 0.5f
                         : rect.y + rect.height - total;
    const ImU32 col = toColor(color);
    for (const Line& line : lines) {
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                : rect.x + rect.width - line.width;
        if (line.end > line.begin) {
            // Snapped to whole pixels so glyphs do not blur by falling between them.
            list.AddText(font, pixelSize, ImVec2(std::floor(x + 0.5f), std::floor(y + 0.5f)), col,
                         line.begin, line.end);
        }
        y += lineHeight;
    }
}

void UiRenderer::drawImage(ImDrawList& list, const Image& image, const GuiRect& rect,
                           glm::vec4 tint, GpuResources& gpu) {
    glm::vec4 color = image.color * tint;
    if (color.w <= 0 || rect.width <= 0 || rect.height <= 0) {
        return;
    }
    // With no sprite, or when gpu has no texture for it, the pointer is null and the image becomes
    // a plain area in its colour.
    const GpuTexture* texture = image.sprite.empty() ? nullptr : gpu.texture(image.sprite);
    ImVec2 a(rect.x, rect.y), b(rect.x + rect.width, rect.y + rect.height);
    ImVec2 uv0(0, 0), uv1(1, 1);
    // A flipped texture swaps the v ends here once; the fill code below works from uv0 and uv1, so
    // it needs no case of its own.
    if (texture != nullptr && texture->flipV) {
        uv0 = ImVec2(0, 1);
        uv1 = ImVec2(1, 0);
    }
    const ImU32 col = toColor(color);
    const float fill = image.fillMethod == FillMethod::None ? 1.0f : image.clampedFill();
    if (fill <= 0) {
        return;
    }
    if (image.fillMethod == FillMethod::Radial360 && fill < 1) {
        // A pie from the origin edge's middle, clockwise as seen on the screen.
        static constexpr float kPi = 3.14159265358979f;
        static constexpr float kStart[4] = {kPi / 2, 0, -kPi / 2, kPi};  // bottom, right, top, left
        // With y down, growing angles run clockwise on the screen, so pi/2 points to the bottom
        // edge and -pi/2 to the top. Origins outside 0 to 3 are clamped to keep the index in
        // range.
        const float start = kStart[std::clamp(image.fillOrigin, 0, 3)];
        const float sweep = fill * 2 * kPi;
        const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        const float hw = (b.x - a.x) * 0.5f, hh = (b.y - a.y) * 0.5f;
        std::vector<float> angles{start};
        const float corner = std::atan2(hh, hw);
        // The rectangle's corners inside the sweep must be points of the pie, or a straight edge
        // would cut them off. Whole turns are added because start may be negative. A square with
        // origin 2 and fill 0.5 sweeps from -90 to 90 degrees: the corners at 45 and at 315 - 360
        // = -45 are kept, giving -90, -45, 45 and 90 after sorting. The strict comparisons avoid
        // doubling the two ends.
        for (float k : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
            for (float turn = -2 * kPi; turn <= 4 * kPi; turn += 2 * kPi) {
                float t = k + turn;
                if (t > start && t < start + sweep) {
                    angles.push_back(t);
                }
            }
        }
        std::sort(angles.begin(), angles.end());
        angles.push_back(start + sweep);
        auto uvAt = [&](const ImVec2& p) {
            float u = (p.x - a.x) / (b.x - a.x), v = (p.y - a.y) / (b.y - a.y);
            return ImVec2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
        };
        // Pushed before the triangles are reserved so they land in a draw command bound to this
        // texture. Without one, the font atlas stays bound and its white pixel gives a plain
        // colour.
        if (texture != nullptr) {
            list.PushTextureID(textureId(*texture));
        }
        const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
        const int n = static_cast<int>(angles.size());
        // A fan: one centre, n edge points and n - 1 triangles. Four angles make 5 vertices and 9
        // indices. The writes below must match these numbers exactly, as the Prim calls do no
        // checks of their own.
        list.PrimReserve((n - 1) * 3, n + 1);
        // Read after PrimReserve, which may start a new vertex offset and set the current index
        // back to zero.
        const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
        list.PrimWriteVtx(c, texture ? uvAt(c) : white, col);
        for (float t : angles) {
            ImVec2 p = edgePoint(c, hw, hh, t);
            list.PrimWriteVtx(p, texture ? uvAt(p) : white, col);
        }
        for (int i = 0; i < n - 1; ++i) {
            list.PrimWriteIdx(base);
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
        }
        if (texture != nullptr) {
            list.PopTextureID();
        }
        return;
    }
    if (fill < 1) {
        const bool startAtFar = image.fillOrigin == 1;
        if (image.fillMethod == FillMethod::Horizontal) {
            // Position and texture range shrink by the same share, so the picture is cropped and
            // not squeezed. At fill 0.25 a 200 px wide image from the left keeps 50 px and the
            // first quarter of its texture.
            float w = (b.x - a.x) * fill, du = (uv1.x - uv0.x) * fill;
            if (startAtFar) {  // from the right
                a.x = b.x - w;
                uv0.x = uv1.x - du;
            } else {
                b.x = a.x + w;
                uv1.x = uv0.x + du;
            }
        } else if (image.fillMethod == FillMethod::Vertical) {
            // The top is the smaller y, so filling from the bottom moves a.y: 100 px at fill 0.3
            // leaves the lowest 30 px.
            float h = (b.y - a.y) * fill, dv = (uv1.y - uv0.y) * fill;
            if (startAtFar) {  // from the top
                b.y = a.y + h;
                uv1.y = uv0.y + dv;
            } else {  // from the bottom
                a.y = b.y - h;
                uv0.y = uv1.y - dv;
            }
        }
    }
    if (texture != nullptr) {
        list.AddImage(textureId(*texture), a, b, uv0, uv1, col);
    } else {
        list.AddRectFilled(a, b, col);
    }
}

void UiRenderer::drawText(ImDrawList& list, const Text& text, const GuiRect& rect, float scale,
                          glm::vec4 tint) {
    // The font is chosen by the size in screen pixels, after the canvas scale, so an enlarged
    // interface moves to a larger baked size.
    float pixelSize = text.fontSize * scale;
    drawTextBlock(list, pick(regular_, pixelSize), pixelSize, text.text, rect,
                  std::clamp(static_cast<int>(text.alignment), 0, 8), text.color * tint, true);
}

// Draws at most one image and one text, the first enabled of each that is not about to be
// destroyed. The image goes first so the text lies on top of it.
void UiRenderer::drawObject(ImDrawList& list, SceneObject& object, const CanvasScaler& scaler,
                            GpuResources& gpu, RenderStats& stats) {
    const Image* image = nullptr;
    const Text* text = nullptr;
    for (const auto& c : object.components()) {
        if (!c->enabled() || c->destroyRequested()) {
            continue;
        }
        if (image == nullptr) {
            image = dynamic_cast<const Image*>(c.get());
        }
        if (text == nullptr) {
            text = dynamic_cast<const Text*>(c.get());
        }
    }
    if (image == nullptr && text == nullptr) {
        return;
    }
    const GuiRect rect = scaler.canvasToGui(RectPlacement::rectOf(object));
    const glm::vec4 tint = buttonTint(object);
    if (image != nullptr) {
        drawImage(list, *image, rect, tint, gpu);
        // Counted even when drawImage returns early, for example for a fully transparent colour.
        ++stats.uiElements;
    }
    if (text != nullptr) {
        // The button's tint goes to one graphic only: text over an image keeps its own colour.
        drawText(list, *text, rect, scaler.scale(), image != nullptr ? glm::vec4(1) : tint);
        ++stats.uiElements;
    }
}

void UiRenderer::drawGuiImage(ImDrawList& list, const GuiItem& item, GpuResources& gpu) {
    const GuiRect& r = item.rect;
    const GpuTexture* texture = gpu.texture(item.texture);
    if (texture == nullptr || item.color.w <= 0 || r.width <= 0 || r.height <= 0) {
        return;  // a camera that has not drawn yet, or a missing file (reported by the assets)
    }
    ImVec2 uv0(item.uv.x, item.uv.y), uv1(item.uv.z, item.uv.w);
    if (texture->flipV) {
        // Mirroring v rather than swapping the ends also suits part of a texture: 0 to 0.25
        // becomes 1 to 0.75.
        uv0.y = 1 - uv0.y;
        uv1.y = 1 - uv1.y;
    }
    const ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    const ImU32 col = toColor(item.color);
    // Half the shorter side separates the shapes. For 100 by 40 it is 20: rounding 0 gives a plain
    // rectangle, 12 rounded corners, and 20 or more an ellipse filling the rectangle.
    const float half = std::min(r.width, r.height) * 0.5f;
    if (item.rounding <= 0) {
        list.AddImage(textureId(*texture), a, b, uv0, uv1, col);
        return;
    }
    if (item.rounding < half) {
        list.AddImageRounded(textureId(*texture), a, b, uv0, uv1, col, item.rounding);
        return;
    }
    // An ellipse: ImGui's anti-aliased convex fill, then every vertex (the soft fringe too)
    // given the texture place under it.
    static constexpr float kTwoPi = 6.28318530718f;
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const float rx = r.width * 0.5f, ry = r.height * 0.5f;
    // More segments for larger ellipses, within limits: a radius of 100 gives 60, and small ones
    // still get 24.
    const int segments = std::clamp(static_cast<int>(std::max(rx, ry) * 0.6f), 24, 160);
    std::vector<ImVec2> points(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float t = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        points[static_cast<std::size_t>(i)] =
            ImVec2(c.x + rx * std::cos(t), c.y + ry * std::sin(t));
    }
    list.PushTextureID(textureId(*texture));
    // Marks where this shape's vertices begin, so the loop below leaves earlier shapes' texture
    // coordinates alone.
    const int first = list.VtxBuffer.Size;
    list.AddConvexPolyFilled(points.data(), segments, col);
    for (int i = first; i < list.VtxBuffer.Size; ++i) {
        ImDrawVert& v = list.VtxBuffer[i];
        // The soft fringe reaches slightly outside the rectangle; clamping keeps it from sampling
        // beyond the item's part of the texture.
        float u = std::clamp((v.pos.x - a.x) / (b.x - a.x), 0.0f, 1.0f);
        float w = std::clamp((v.pos.y - a.y) / (b.y - a.y), 0.0f, 1.0f);
        v.uv = ImVec2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * w);
    }
    list.PopTextureID();
}

// For boxes, circles and polygons a thickness above zero means an outline and otherwise a filled
// shape.
void UiRenderer::drawGuiItem(ImDrawList& list, const GuiItem& item, GpuResources& gpu) {
    const GuiRect& r = item.rect;
    ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    switch (item.kind) {
        case GuiItemKind::Box:
            if (item.thickness > 0) {
                // The outline lies inside the rectangle, as a frame would.
                const float h = item.thickness * 0.5f;
                list.AddRect(ImVec2(a.x + h, a.y + h), ImVec2(b.x - h, b.y - h),
                             toColor(item.color), std::max(item.rounding - h, 0.0f), 0,
                             item.thickness);
            } else {
                list.AddRectFilled(a, b, toColor(item.color), item.rounding);
            }
            break;
        case GuiItemKind::Circle: {
            const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            const float radius = r.width * 0.5f;
            if (radius <= 0) {
                break;
            }
            if (item.thickness > 0) {
                // Capped at the radius so the stroke ends at the centre. With radius 10 and
                // thickness 30, t is 10 and the path radius 5, which covers the whole disc from 0
                // to 10.
                const float t = std::min(item.thickness, radius);
                list.AddCircle(c, radius - t * 0.5f, toColor(item.color), 0, t);
            } else {
                list.AddCircleFilled(c, radius, toColor(item.color));
            }
            break;
        }
        case GuiItemKind::Polygon: {
            const int n = static_cast<int>(item.points.size());
            if (n < 2) {
                break;
            }
            std::vector<ImVec2> points;
            points.reserve(item.points.size());
            for (glm::vec2 p : item.points) {
                points.emplace_back(p.x, p.y);
            }
            if (item.thickness > 0) {
                list.AddPolyline(points.data(), n, toColor(item.color), ImDrawFlags_Closed,
                                 item.thickness);
                break;
            }
            // ImGui's anti-aliased fill wants the corners clockwise on the screen (y down).
            float area = 0;
            // Sums twice the signed area; with y down a positive result is clockwise on the
            // screen. The corners (0,0), (10,0), (10,10) give 100 and stay as they are; the
            // reverse order gives -100 and is turned round.
            for (int i = 0; i < n; ++i) {
                const ImVec2& p = points[static_cast<std::size_t>(i)];
                const ImVec2& q = points[static_cast<std::size_t>((i + 1) % n)];
                area += p.x * q.y - q.x * p.y;
            }
            if (area < 0) {
                std::reverse(points.begin(), points.end());
            }
            list.AddConvexPolyFilled(points.data(), n, toColor(item.color));
            break;
        }
        case GuiItemKind::Image:
            drawGuiImage(list, item, gpu);
            break;
        case GuiItemKind::Label: {
            // Text takes 70% of the height within limits: a 30 px high label gets 21 px.
            float size = std::clamp(r.height * 0.7f, 10.0f, 72.0f);
            drawTextBlock(list, pick(regular_, size), size, item.label, r,
                          std::clamp(item.alignment, 0, 8), item.color, true);
            break;
        }
        case GuiItemKind::Blocker:
            break;  // takes presses, shows nothing
        case GuiItemKind::Button: {
            // A dark, slightly rounded plate that lightens under the pointer and darkens
            // while held.
            glm::vec4 plate = item.pressed ? glm::vec4(0.12f, 0.12f, 0.12f, 0.92f)
                              : item.hot   ? glm::vec4(0.34f, 0.34f, 0.34f, 0.92f)
                                           : glm::vec4(0.24f, 0.24f, 0.24f, 0.88f);
            float rounding = std::min(6.0f, std::min(r.width, r.height) * 0.15f);
            list.AddRectFilled(a, b, toColor(plate * item.color), rounding);
            list.AddRect(a, b, toColor(glm::vec4(0.05f, 0.05f, 0.05f, 0.9f)), rounding, 0, 1.0f);
            // The label fits the plate: as tall as suits the plate, narrower if it must.
            float size = std::clamp(r.height * 0.45f, 10.0f, 40.0f);
            ImFont* font = pick(bold_, size);
            const char* text = item.label.c_str();
            float width = font->CalcTextSizeA(size, 1e30f, 0, text, text + item.label.size()).x;
            // Leaves 4 px free on both sides. An 18 px label measuring 120 px on a plate 100 px
            // wide has 92 px of room and shrinks to 18 * 92 / 120 = 13.8 px.
            float room = r.width - 8;
            if (width > room && width > 0) {
                size = std::max(size * room / width, 8.0f);
                // Picked again because the smaller size may suit a smaller baked font.
                font = pick(bold_, size);
            }
            // At the 8 px floor a long label can still be wider than the plate, so it is cut at
            // the edges. Passing true intersects with the clip already set, keeping the canvas
            // limits in force.
            list.PushClipRect(a, b, true);
            drawTextBlock(list, font, size, item.label, r, 4,
                          glm::vec4(0.95f, 0.95f, 0.95f, 1) * item.color, false);
            list.PopClipRect();
            break;
        }
    }
}

// Draws nothing before a successful init or for an empty screen, such as a minimised window.
void UiRenderer::draw(Engine& engine, GpuResources& gpu, glm::ivec2 screen, float deltaTime,
                      RenderStats& stats) {
    if (context_ == nullptr || screen.x <= 0 || screen.y <= 0) {
        return;
    }
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(screen.x), static_cast<float>(screen.y));
    // DisplaySize is already in pixels, so no further scaling is applied.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui expects a positive time step, so a first or paused frame counts as a sixtieth of a
    // second.
    io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();

    UiModule* ui = engine.module<UiModule>();
    const CanvasScaler scaler = ui ? ui->scaler() : CanvasScaler(screen);
    // Nothing of a canvas shows in the letter-box bars, where nothing of it can be hit either.
    const GuiRect area = scaler.canvasToGui(CanvasScaler::canvasRect());
    // Items of the pass drawn with an interface object go in right after it; the rest (and
    // those whose object is in no canvas at all) go over every canvas. Objects gone since the
    // pass take their items with them.
    static const std::vector<GuiItem> kNoItems;
    const std::vector<GuiItem>& items = ui ? ui->lastGui().items() : kNoItems;
    // An entry stays 1 until its item is drawn or dropped; the last loop goes through what is
    // left.
    std::vector<char> pending(items.size(), 1);
    std::unordered_map<const SceneObject*, std::vector<std::size_t>> layered;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An empty handle means the item was never tied to an object, so it stays pending for the
        // last loop. A handle that is set but resolves to null belongs to an object that is gone,
        // and that item is dropped.
        if (items[i].layer.handle() == Handle{}) {
            continue;
        }
        if (const SceneObject* o = items[i].layer.get()) {
            // Indices are added in ascending order, so several items on one object keep the order
            // in which they were recorded.
            layered[o].push_back(i);
        } else {
            pending[i] = 0;
        }
    }
    list.PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.width, area.y + area.height),
                      false);
    for (Canvas* canvas : UiRaycaster::canvasesInDrawOrder(engine.world())) {
        for (SceneObject* object : UiRaycaster::drawList(*canvas)) {
            drawObject(list, *object, scaler, gpu, stats);
            if (layered.empty()) {
                continue;
            }
            auto it = layered.find(object);
            if (it == layered.end()) {
                continue;
            }
            for (std::size_t i : it->second) {
                if (pending[i]) {
                    drawGuiItem(list, items[i], gpu);
                    pending[i] = 0;
                    ++stats.uiElements;
                }
            }
        }
    }
    // The canvas clip ends here, so the items below may also draw in the letter-box bars.
    list.PopClipRect();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!pending[i]) {
            continue;
        }
        // An object of a canvas that is not drawn (switched off) hides its items too.
        const SceneObject* layer = items[i].layer.get();
        // Items of drawn objects are no longer pending, so one still here whose object sits under
        // a canvas was not reached by the loop above.
        if (layer != nullptr && layer->getComponentInParent<Canvas>() != nullptr) {
            continue;
        }
        drawGuiItem(list, items[i], gpu);
        ++stats.uiElements;
    }

    // Closes the frame opened by NewFrame and fills the draw data, so it runs even when nothing
    // was drawn.
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (data != nullptr && data->TotalVtxCount > 0) {
        CpuSpan driver(stats.driverMilliseconds);
        ImGui_ImplOpenGL3_RenderDrawData(data);
    }
}

}  // namespace platform
