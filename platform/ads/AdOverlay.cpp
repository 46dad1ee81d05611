/*
 * Paints one frame of a full-screen ad through immediate-mode calls and keeps no state of its own.
 * Positions are written in canvas units from the top left; two small helpers turn them into Gui
 * coordinates, and the scaler's factor sizes radii and line widths. The remaining time is read
 * from the ad service on each draw. A click on skip goes back as the return value, so ending the
 * ad is left to the caller.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"

namespace platform {
namespace {

// Alignments as TextAlignment counts them.
constexpr int kCentre = 4;
constexpr int kLeft = 3;

// A rectangle given on the canvas from its top left (y down), as the pass wants it.
GuiRect onCanvas(const CanvasScaler& s, float x, float y, float w, float h) {
    // UiRect counts y upwards from the bottom, so the rectangle is flipped: y 170 with h 700 spans
    // kHeight - 870 to kHeight - 170.
    return s.canvasToGui(
        UiRect{{x, CanvasScaler::kHeight - y - h}, {x + w, CanvasScaler::kHeight - y}});
}

glm::vec2 pointOnCanvas(const CanvasScaler& s, float x, float y) {
    GuiRect r = onCanvas(s, x, y, 0, 0);
    return {r.x, r.y};
}

}  // namespace

bool AdOverlay::draw(const AdService& ads, Gui& gui, const CanvasScaler& s) {
    const bool video = ads.rewardedShowing();
    const glm::vec2 screen = gui.screenSize();
    const float k = s.scale();
    const GuiRect whole{0, 0, screen.x, screen.y};
    gui.setLayer(nullptr);
    gui.blockPresses(whole, video ? "full-screen ad (a rewarded video)" : "full-screen ad");
    gui.box(whole, {0.02f, 0.03f, 0.06f, 0.97f});

    // The advertiser's card.
    gui.box(onCanvas(s, 360, 170, 1200, 700), {0.15f, 0.10f, 0.32f, 1}, 36 * k);
    gui.box(onCanvas(s, 360, 170, 1200, 330), {0.23f, 0.14f, 0.45f, 1}, 36 * k);
    gui.box(onCanvas(s, 390, 200, 96, 50), {0.98f, 0.80f, 0.20f, 1}, 25 * k);
    gui.label(onCanvas(s, 390, 203, 96, 46), "AD", {0.10f, 0.08f, 0.15f, 1}, kCentre);
    gui.label(onCanvas(s, 510, 205, 500, 44), video ? "Rewarded video" : "Sponsored",
              {0.85f, 0.80f, 1, 0.85f}, kLeft);
    gui.label(onCanvas(s, 360, 300, 1200, 110), "TURBO GRIP", {1, 1, 1, 1}, kCentre);
    gui.label(onCanvas(s, 360, 420, 1200, 60), "Tyres that hold every street", {0.85f, 0.80f, 1, 1},
              kCentre);
    // A tyre, for the product shot.
    const glm::vec2 wheel = pointOnCanvas(s, 960, 610);
    gui.circle(wheel, 96 * k, {0.08f, 0.08f, 0.09f, 1});
    gui.circle(wheel, 96 * k, {0.30f, 0.30f, 0.33f, 1}, 10 * k);
    gui.circle(wheel, 52 * k, {0.72f, 0.74f, 0.78f, 1});
    gui.circle(wheel, 20 * k, {0.35f, 0.36f, 0.40f, 1});
    gui.box(onCanvas(s, 800, 735, 320, 78), {0.20f, 0.78f, 0.45f, 1}, 39 * k);
    gui.label(onCanvas(s, 800, 745, 320, 58), "Learn more", {1, 1, 1, 1}, kCentre);

    // Time: a ring with the seconds left, a bar of the time gone, and a line saying what comes.
    const double left = ads.secondsLeft();
    const double total = ads.duration();
    // Rounds up, so 0.2 s still reads 1 and 0 is shown only at the end. The small subtraction
    // keeps a rounding error such as 3.0000000000004 from showing as 4.
    const int seconds = static_cast<int>(std::ceil(left - 1e-9));
    // With 2 s left of 5 this gives 0.6, which fills 648 of the bar's 1080 units. A total of 0
    // counts as all gone, which avoids dividing by zero.
    const float gone = total > 0 ? static_cast<float>(std::clamp(1 - left / total, 0.0, 1.0)) : 1;
    const glm::vec2 clock = pointOnCanvas(s, 1480, 245);
    gui.circle(clock, 46 * k, {0.05f, 0.04f, 0.10f, 0.9f});
    gui.circle(clock, 46 * k, {0.98f, 0.80f, 0.20f, 1}, 6 * k);
    gui.label(onCanvas(s, 1434, 215, 92, 60), std::to_string(seconds), {1, 1, 1, 1}, kCentre);
    gui.box(onCanvas(s, 420, 835, 1080, 14), {1, 1, 1, 0.15f}, 7 * k);
    if (gone > 0) {
        gui.box(onCanvas(s, 420, 835, 1080 * gone, 14), {0.98f, 0.55f, 0.15f, 1}, 7 * k);
    }
    const std::string what =
        video ? "Watch to the end for your reward: " + std::to_string(seconds) + " s"
              : "The game goes on in " + std::to_string(seconds) + " s";
    gui.label(onCanvas(s, 360, 900, 1200, 56), what, {1, 1, 1, 0.85f}, kCentre);
    // An interstitial gets no button, so the result can be true only for a rewarded video.
    if (video) {
        return gui.button(onCanvas(s, 1200, 975, 360, 80), kSkipLabel);
    }
    return false;
}

}  // namespace platform
