/*
 * Lets arrow keys, Enter and Space work a menu laid out for touch, with a ring around the focused
 * button. No links between buttons are stored: candidates() gathers those that can be pressed
 * right now, and move() picks by position. focus_ remembers the button while keyboard_ says
 * whether the keys are in charge; pointer use clears just keyboard_, so the ring vanishes but the
 * place is kept. update() changes this state and onGui() draws from it.
 */
#include "menus/MenuNavigator.h"

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiRaycaster.h"

namespace game {
namespace {

glm::vec2 centreOf(const platform::Button& b) {
    return platform::RectPlacement::rectOf(b.object()).center();
}

// Sideways distance weighs more than distance ahead: "down" prefers the button straight below
// to a nearer one off to the side.
constexpr float kSidewaysWeight = 2.5f;

}  // namespace

void MenuNavigator::describe(platform::TypeInfo<MenuNavigator>& t) {
    t.field("firstSelected", &MenuNavigator::firstSelected)
        .field("ringColor", &MenuNavigator::ringColor);
}

// Beyond the button's own state, this asks the UI what a press at its centre would hit. A button
// covered there by a panel fails the test, which keeps the focus inside an open dialogue.
bool MenuNavigator::reachable(const platform::Button& button) const {
    if (!button.enabled() || !button.interactable || button.destroyRequested() ||
        !button.object().activeInHierarchy()) {
        return false;
    }
    const auto* ui = engine().module<platform::UiModule>();
    if (ui == nullptr) {
        return false;
    }
    const platform::UiHit hit = ui->hitTest(centreOf(button));
    return hit.button == &button && hit.pressable();
}

std::vector<platform::Button*> MenuNavigator::candidates() const {
    std::vector<platform::Button*> out;
    for (platform::Canvas* canvas : platform::UiRaycaster::canvasesInDrawOrder(engine().world())) {
        for (platform::SceneObject* o : platform::UiRaycaster::drawList(*canvas)) {
            for (platform::Button* b : o->getComponents<platform::Button>()) {
                if (reachable(*b)) {
                    out.push_back(b);
                }
            }
        }
    }
    return out;
}

// Tests again on each call, as the button may have been hidden, covered or destroyed since. focus_
// itself is left alone, so a button that is uncovered again can regain the ring.
platform::Button* MenuNavigator::focused() const {
    platform::Button* b = focus_.get();
    return b != nullptr && reachable(*b) ? b : nullptr;
}

platform::Button* MenuNavigator::firstChoice() const {
    if (platform::SceneObject* first = firstSelected.get()) {
        if (auto* b = first->getComponent<platform::Button>(); b != nullptr && reachable(*b)) {
            return b;
        }
    }
    // Reading order: the top row first, then from the left.
    platform::Button* best = nullptr;
    for (platform::Button* b : candidates()) {
        if (best == nullptr) {
            best = b;
            continue;
        }
        glm::vec2 p = centreOf(*b), q = centreOf(*best);
        // Centres within one unit of height count as the same row, where the left one wins: (10,
        // 300) stays ahead of (50, 300.5).
        if (p.y > q.y + 1 || (std::abs(p.y - q.y) <= 1 && p.x < q.x)) {
            best = b;
        }
    }
    return best;
}

// `direction` has to be a unit vector along an axis, with y pointing up; the distances below
// depend on that.
void MenuNavigator::move(glm::vec2 direction) {
    platform::Button* from = focused();
    if (from == nullptr) {
        focus_ = firstChoice();
        return;
    }
    const glm::vec2 start = centreOf(*from);
    platform::Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (platform::Button* b : candidates()) {
        if (b == from) {
            continue;
        }
        const glm::vec2 d = centreOf(*b) - start;
        const float ahead = glm::dot(d, direction);
        // Drops what lies behind or level with the start. At the edge nothing is left, so the
        // focus stays and does not wrap around.
        if (ahead <= 1) {
            continue;
        }
        const float sideways = std::abs(d.x * direction.y - d.y * direction.x);
        // Going down, a button at offset (0, -100) scores 100, while a nearer one at (40, -60)
        // scores 60 + 2.5 * 40 = 160 and loses. On a tie the one found first stays.
        const float score = ahead + kSidewaysWeight * sideways;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best != nullptr) {
        focus_ = best;
    }
}

void MenuNavigator::update() {
    const platform::Input& input = engine().input();
    // The mouse or a finger takes over from the keys.
    const glm::vec2 pointer = input.pointerPosition();
    // pointerKnown_ keeps the very first position from being taken for a movement.
    if ((pointerKnown_ && pointer != lastPointer_) || input.pointerDown() ||
        !input.touches().empty()) {
        keyboard_ = false;
    }
    lastPointer_ = pointer;
    pointerKnown_ = true;

    struct Arrow {
        platform::Key key;
        glm::vec2 direction;
    };
    for (const Arrow& a :
         {Arrow{platform::Key::Up, {0, 1}}, Arrow{platform::Key::Down, {0, -1}},
          Arrow{platform::Key::Left, {-1, 0}}, Arrow{platform::Key::Right, {1, 0}}}) {
        if (input.getKeyDown(a.key)) {
            // The first arrow after pointer use just brings the ring back where it was, or to the
            // first choice; the next one moves it.
            if (keyboard_) {
                move(a.direction);
            } else if (focused() == nullptr) {
                focus_ = firstChoice();
            }
            keyboard_ = true;
        }
    }
    if (input.getKeyDown(platform::Key::Enter) || input.getKeyDown(platform::Key::Space)) {
        // A controller's A also touches the screen where the pointer is; when that touch lands
        // on a button, the touch presses it and the key does not press a second one.
        const auto* ui = engine().module<platform::UiModule>();
        for (const platform::Touch& t : input.touches()) {
            if (t.phase == platform::TouchPhase::Began && ui != nullptr &&
                ui->hitTest(ui->scaler().screenToCanvas(t.position)).pressable()) {
                return;
            }
        }
        if (platform::Button* b = focused(); b != nullptr && keyboard_) {
            b->click();
        } else {
            // With no ring visible, the key shows one and presses nothing, so the player sees the
            // target before confirming. keyboard_ stays off when no button can be reached.
            focus_ = firstChoice();
            keyboard_ = focus_.get() != nullptr;
        }
    }
}

void MenuNavigator::onGui(platform::Gui& gui) {
    if (!keyboard_) {
        return;
    }
    platform::Button* b = focused();
    const auto* ui = engine().module<platform::UiModule>();
    if (b == nullptr || ui == nullptr) {
        return;
    }
    platform::GuiRect r = ui->scaler().canvasToGui(platform::RectPlacement::rectOf(b->object()));
    // The margin follows the canvas scale: at 0.5 it is 4 on each side, so a width of 100 becomes
    // 108.
    const float grow = 8 * ui->scaler().scale();
    r = {r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
    const float radius = std::min(r.width, r.height) * 0.25f;
    // Drawn with the button, so a panel opened over it covers the ring as well.
    gui.setLayer(&b->object());
    // The line is never thinner than 3, so it stays visible on small screens: a scale of 0.4 would
    // give 2.4.
    gui.box(r, ringColor, radius, std::max(3.0f, 6 * ui->scaler().scale()));
    // Resets the layer so that later drawing is not tied to this button.
    gui.setLayer(nullptr);
}

}  // namespace game
