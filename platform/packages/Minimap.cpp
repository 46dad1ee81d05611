/*
 * Places a camera's picture, the markers and the player's arrow within a rectangle and draws them
 * through the Gui. A world point passes through the camera's matrices to texture coordinates, then
 * through crop() and pictureRect() to canvas pixels with y up, where fits() accepts it or
 * rimPoint() finds its place on the edge. Only onGui() converts to Gui coordinates. blips() and
 * playerArrow() work from the current state on each call, so they need no drawing first.
 */
#include "platform/packages/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiModule.h"

namespace platform {
namespace {

float finiteAtLeast0(float v, float fallback) {
    // Negative values become 0, while NaN and infinity become the fallback: with a fallback of 40,
    // -3 gives 0 and NaN gives 40.
    return std::isfinite(v) ? std::max(v, 0.0f) : fallback;
}

glm::ivec2 textureSize(const Camera& camera) {
    // At least 1 each way, so the aspect ratios taken from it never divide by zero.
    return {std::max(camera.targetWidth, 1), std::max(camera.targetHeight, 1)};
}

}  // namespace

UiRect Minimap::pictureRect() const {
    UiRect r = RectPlacement::rectOf(object());
    if (shape != MinimapShape::Circle) {
        return r;
    }
    const glm::vec2 size = r.size();
    // A 300 by 200 rectangle gives a side of 200, which leaves 50 free at the left and the right.
    const float side = std::max(std::min(size.x, size.y), 0.0f);
    const glm::vec2 c = r.center();
    return {c - side * 0.5f, c + side * 0.5f};
}

glm::vec4 Minimap::crop() const {
    // The middle of the camera's picture with the frame's proportions: never stretched.
    const Camera* cam = camera.get();
    const glm::vec2 size = pictureRect().size();
    const glm::vec2 tex = cam ? glm::vec2(textureSize(*cam)) : glm::vec2(1);
    const float textureAspect = tex.x / tex.y;
    // An empty frame counts as square, which keeps zero out of the divisions below.
    const float frameAspect = size.y > 0 && size.x > 0 ? size.x / size.y : 1;
    // The result is (left, bottom, right, top) in texture coordinates. A 200 by 100 texture in a
    // square frame has aspect 2 against 1, so w is 0.5 and the crop is (0.25, 0, 0.75, 1).
    if (textureAspect > frameAspect) {
        const float w = frameAspect / textureAspect;
        return {0.5f - w * 0.5f, 0, 0.5f + w * 0.5f, 1};
    }
    // The opposite case trims top and bottom: a 100 by 200 texture in a square frame gives h = 0.5
    // and keeps 0.25 to 0.75 of the height.
    const float h = textureAspect / frameAspect;
    return {0, 0.5f - h * 0.5f, 1, 0.5f + h * 0.5f};
}

std::optional<glm::vec2> Minimap::mapPoint(const glm::vec3& world) const {
    const Camera* cam = camera.get();
    if (cam == nullptr) {
        return std::nullopt;
    }
    const glm::vec2 tex(textureSize(*cam));
    const glm::vec4 clip =
        cam->projectionMatrix(tex.x / tex.y) * cam->viewMatrix() * glm::vec4(world, 1);
    // Written as a negation so that NaN is turned away along with points at or behind the eye,
    // where the division by w has no meaning.
    if (!(clip.w > 1e-6f)) {
        return std::nullopt;
    }
    const glm::vec2 uv = glm::vec2(clip) / clip.w * 0.5f + 0.5f;
    const glm::vec4 c = crop();
    const UiRect r = pictureRect();
    // Undoes the crop so that points line up with the picture as drawn. With a crop from 0.25 to
    // 0.75, u = 0.5 lands in the middle, and u = 1 lands at 1.5 widths, half a frame past the
    // right edge.
    const glm::vec2 p =
        r.min + (uv - glm::vec2(c.x, c.y)) / (glm::vec2(c.z, c.w) - glm::vec2(c.x, c.y)) * r.size();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return std::nullopt;
    }
    return p;
}

bool Minimap::fits(glm::vec2 p, float half) const {
    const UiRect r = pictureRect();
    const float border = finiteAtLeast0(borderWidth, 0);
    // Taking off the rim and the item's half size lets the centre alone be tested: a 320 pixel
    // circle with a border of 6 and a half size of 10 leaves a radius of 144.
    const glm::vec2 extent = r.size() * 0.5f - border - half;  // room for the centre
    if (extent.x <= 0 || extent.y <= 0) {
        return false;
    }
    const glm::vec2 d = p - r.center();
    if (shape == MinimapShape::Circle) {
        // rimPoint() returns points at exactly this distance and place() tests them again here, so
        // the small slack absorbs rounding.
        return glm::length(d) <= extent.x + 1e-3f;
    }
    // Insetting a rounded frame shrinks its corner radius by the same amount: 28 with a border of
    // 6 and a half size of 10 becomes 12. The clamp stops it at 0 and at half the shorter side of
    // what remains.
    const float corner = std::clamp(finiteAtLeast0(cornerRadius, 0) - border - half, 0.0f,
                                    std::min(extent.x, extent.y));
    // Offset from the centre of the nearest corner's arc. Beside a straight edge only one
    // component can be positive, so the length below becomes a plain distance to that edge.
    const glm::vec2 q = glm::abs(d) - (extent - corner);
    return glm::length(glm::max(q, glm::vec2(0))) <= corner + 1e-3f;
}

// `direction` must be a unit vector, since the distances here are measured along it.
glm::vec2 Minimap::rimPoint(glm::vec2 direction, float half) const {
    const UiRect r = pictureRect();
    const glm::vec2 c = r.center();
    if (shape == MinimapShape::Circle) {
        const float reach = r.size().x * 0.5f - finiteAtLeast0(borderWidth, 0) - half;
        return c + direction * std::max(reach, 0.0f);
    }
    // The rounded rim has no neat formula along a ray; halving the interval finds it to well
    // under a pixel.
    float lo = 0, hi = glm::length(r.size()) + 1;
    for (int i = 0; i < 32; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (fits(c + direction * mid, half) ? lo : hi) = mid;
    }
    return c + direction * lo;
}

std::optional<Minimap::Placed> Minimap::place(const glm::vec3& world, float half, bool pin) const {
    const Camera* cam = camera.get();
    if (cam == nullptr) {
        return std::nullopt;
    }
    const glm::vec2 centre = pictureRect().center();
    glm::vec2 direction;
    if (std::optional<glm::vec2> p = mapPoint(world)) {
        if (fits(*p, half)) {
            return Placed{*p, true, false};
        }
        direction = *p - centre;
    } else {
        // Behind a perspective camera: its side of the view still says which way it lies.
        const glm::vec4 eye = cam->viewMatrix() * glm::vec4(world, 1);
        direction = glm::vec2(eye.x, eye.y);
    }
    const float len = glm::length(direction);
    // A point at the very centre gives no direction to follow, and the negated comparison also
    // drops a NaN length.
    if (!pin || !(len > 1e-6f)) {
        return std::nullopt;
    }
    const glm::vec2 rim = rimPoint(direction / len, half);
    if (!fits(rim, half)) {
        return std::nullopt;  // the marker is bigger than the map
    }
    return Placed{rim, false, true};
}

std::vector<Minimap::Blip> Minimap::blips() const {
    std::vector<Blip> out;
    if (camera.get() == nullptr) {
        return out;
    }
    for (MinimapMarker* m : MinimapMarker::shown()) {
        if (!(std::isfinite(m->size) && m->size > 0)) {
            continue;
        }
        if (auto placed = place(m->node().position(), m->size * 0.5f, m->pinToEdge)) {
            out.push_back({m, placed->position, placed->pinned});
        }
    }
    return out;
}

std::optional<Minimap::Blip> Minimap::blipOf(const MinimapMarker& marker) const {
    // Works out every marker to answer for one, so a caller asking about many does less work by
    // calling blips() once.
    for (const Blip& b : blips()) {
        if (b.marker == &marker) {
            return b;
        }
    }
    return std::nullopt;
}

SceneObject* Minimap::playerObject() const {
    // Tests the handle, not the object: a `player` that was set but is now destroyed or inactive
    // means no player, and the tag search is not tried in its place.
    if (player.handle() != Handle{}) {
        SceneObject* o = player.get();
        return o != nullptr && o->activeInHierarchy() ? o : nullptr;
    }
    SceneObject* o = foundPlayer_.get();
    // The object found last time is kept while it is alive, active and still tagged, so the world
    // is searched only when one of these fails. With no player about, each call searches.
    if (o == nullptr || !o->activeInHierarchy() || !o->compareTag("Player")) {
        o = engine().world().findWithTag("Player");
        foundPlayer_ = o;
    }
    return o;
}

std::optional<Minimap::Arrow> Minimap::playerArrow() const {
    const UiRect r = pictureRect();
    if (!showPlayer || r.size().x <= 0 || r.size().y <= 0) {
        return std::nullopt;
    }
    Arrow arrow{r.center(), {0, 1}};
    SceneObject* p = playerObject();
    if (p == nullptr || camera.get() == nullptr) {
        return arrow;
    }
    const glm::vec3 at = p->node().position();
    // The player is always on the map: off it, the arrow waits on the rim.
    if (auto placed = place(at, finiteAtLeast0(playerSize, 40) * 0.5f, true)) {
        arrow.position = placed->position;
    }
    // Projecting a second point ahead of the player makes the heading follow the camera's own
    // turn. When the player faces along the camera's view the two points nearly meet, and the
    // arrow keeps pointing up rather than normalising a zero vector.
    std::optional<glm::vec2> a = mapPoint(at), b = mapPoint(at + p->node().forward());
    if (a && b && glm::length(*b - *a) > 1e-4f) {
        arrow.heading = glm::normalize(*b - *a);
    }
    return arrow;
}

void Minimap::start() {
    const std::string shown = "UI: \"" + object().path() + "\" Minimap";
    if (Camera* cam = camera.get()) {
        // A name already set is kept. The one given here comes from the object's path, so minimaps
        // with different paths and cameras get separate textures.
        if (cam->targetTexture.empty()) {
            // A map camera that drew over the window would hide the game.
            cam->targetTexture = "minimap:" + object().path();
        }
    } else {
        Log::warning(shown + ": no camera; it shows an empty frame");
    }
    const UiRect r = RectPlacement::rectOf(object());
    if (!(r.size().x > 0 && r.size().y > 0)) {
        Log::warning(shown + ": its rectangle is empty, so nothing of it shows");
    }
    if (object().getComponentInParent<Canvas>() == nullptr) {
        Log::warning(shown + ": it is not under a Canvas; it covers the whole screen");
    }
}

void Minimap::onGui(Gui& gui) {
    Camera* cam = camera.get();
    if (cam != nullptr && cam->targetTexture.empty()) {
        cam->targetTexture = "minimap:" + object().path();  // a camera given to it later
    }
    const UiRect pr = pictureRect();
    if (!(pr.size().x > 0 && pr.size().y > 0)) {
        return;
    }
    UiModule* ui = engine().module<UiModule>();
    const CanvasScaler s = ui ? ui->scaler() : CanvasScaler(engine().input().screenSize());
    auto toGui = [&](glm::vec2 canvas) { return s.screenToGui(s.canvasToScreen(canvas)); };
    const float k = s.scale();
    const GuiRect g = s.canvasToGui(pr);
    const glm::vec2 centre = g.center();
    const bool round = shape == MinimapShape::Circle;
    // Half the width as corner radius rounds the square picture into a disc.
    const float corner = round ? g.width * 0.5f : finiteAtLeast0(cornerRadius, 0) * k;
    // Outlines scale with the interface but stop at 0.75, so they do not thin away at small
    // scales.
    const float line = std::max(k, 0.75f);

    // Paired with setLayer(nullptr) at the end; a return added in between has to clear the layer
    // as well. The calls run from back to front: background, picture, markers, arrow, rim.
    gui.setLayer(&object());
    if (round) {
        gui.circle(centre, g.width * 0.5f, backgroundColor);
    } else {
        gui.box(g, backgroundColor, corner);
    }
    if (cam != nullptr && cam->isActiveAndEnabled()) {
        const glm::vec4 c = crop();
        // The crop counts v from the bottom and the image from the top, so the two v values are
        // flipped and swapped: 0.2 to 0.6 becomes 0.4 to 0.8.
        gui.image(g, cam->targetTexture, glm::vec4(1), corner, {c.x, 1 - c.w, c.z, 1 - c.y});
    }
    for (const Blip& b : blips()) {
        const MinimapMarker& m = *b.marker;
        const glm::vec2 p = toGui(b.position);
        const float h = m.size * 0.5f * k;
        if (m.icon.empty()) {
            gui.circle(p, h, m.color);
            gui.circle(p, h, glm::vec4(0, 0, 0, 0.55f), 2 * line);
        } else {
            gui.image({p.x - h, p.y - h, 2 * h, 2 * h}, m.icon, m.color);
        }
        if (b.pinned) {
            gui.circle(p, h + 3 * line, glm::vec4(1, 1, 1, 0.9f), 2 * line);
        }
    }
    if (std::optional<Arrow> a = playerArrow()) {
        const glm::vec2 p = toGui(a->position);
        const glm::vec2 d(a->heading.x, -a->heading.y);  // the pass runs y down
        const glm::vec2 n(-d.y, d.x);
        const float len = finiteAtLeast0(playerSize, 40) * k;
        // Tip to back spans 0.55 + 0.45 of the length, so an arrow of 40 reaches 22 ahead of the
        // player's point, 18 behind it and 16 to either side.
        const glm::vec2 tip = p + d * len * 0.55f;
        const glm::vec2 back = p - d * len * 0.45f;
        const glm::vec2 left = back + n * len * 0.4f;
        const glm::vec2 right = back - n * len * 0.4f;
        const glm::vec2 notch = p - d * len * 0.18f;
        // The notch makes the arrow concave, so it is filled as two triangles that share the line
        // from tip to notch; the outline then follows all four points at once.
        gui.polygon({tip, left, notch}, playerColor);
        gui.polygon({tip, notch, right}, playerColor);
        gui.polygon({tip, left, notch, right}, glm::vec4(0, 0, 0, 0.7f), 2 * line);
    }
    const float border = finiteAtLeast0(borderWidth, 0) * k;
    if (border > 0) {
        if (round) {
            gui.circle(centre, g.width * 0.5f, borderColor, border);
        } else {
            gui.box(g, borderColor, corner, border);
        }
    }
    gui.setLayer(nullptr);
}

void Minimap::describe(TypeInfo<Minimap>& t) {
    t.field("camera", &Minimap::camera)
        .field("shape", &Minimap::shape)
        .field("cornerRadius", &Minimap::cornerRadius)
        .field("borderWidth", &Minimap::borderWidth)
        .field("borderColor", &Minimap::borderColor)
        .field("backgroundColor", &Minimap::backgroundColor)
        .field("player", &Minimap::player)
        .field("showPlayer", &Minimap::showPlayer)
        .field("playerColor", &Minimap::playerColor)
        .field("playerSize", &Minimap::playerSize);
}

}  // namespace platform
