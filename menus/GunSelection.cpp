/*
 * Runs the gun selection screen by polling: each update reads the coins and purchases from the
 * stored keys, sets the buy objects and colliders to match, and then handles input. Pointer,
 * finger and key input all end in a ray from UIcamera whose hit goes to touch, which acts on the
 * object's name and writes the result back to the store. The frame closes by placing the focus
 * marker and the equipped badge from the state just changed. Because the store is the shared
 * state, a purchase reaches the colliders in the following update.
 */
#include "menus/GunSelection.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Gun "GunN" is stored as index N - 1.
constexpr const char* kGunNames[] = {"Gun1", "Gun2", "Gun3", "Gun4", "Gun5"};

platform::Prefs& prefs() {
    return platform::engine().prefs();
}

void show(const platform::Ref<platform::SceneObject>& object, bool visible) {
    if (object) {
        object->setActive(visible);
    }
}

}  // namespace

void GunSelection::describe(platform::TypeInfo<GunSelection>& t) {
    t.field("backBtn", &GunSelection::backBtn)
        .field("gun4", &GunSelection::gun4)
        .field("gun5", &GunSelection::gun5)
        .field("gun4Buy", &GunSelection::gun4Buy)
        .field("gun5Buy", &GunSelection::gun5Buy)
        .field("UIcamera", &GunSelection::UIcamera)
        .field("loadingScreen", &GunSelection::loadingScreen)
        .field("bsound", &GunSelection::bsound)
        .field("focusTargets", &GunSelection::focusTargets)
        .field("focusMarker", &GunSelection::focusMarker)
        .field("equippedBadge", &GunSelection::equippedBadge)
        .field("guns", &GunSelection::guns)
        .field("coinsText", &GunSelection::coinsText);
}

void GunSelection::update() {
    platform::Input& input = engine().input();

    // 1. The device's Back key leaves for the main menu, on a phone.
    if (input.getKeyUp(platform::Key::Back) && engine().isAndroid()) {
        engine().scenes().loadScene(std::string_view("main"));
    }

    // 2 and 3. The buy objects and the guns' touchability, from the coins and the keys.
    const int cash = prefs().getInt("CashPref");
    auto offer = [](const platform::Ref<platform::SceneObject>& gun,
                    const platform::Ref<platform::SceneObject>& buy) {
        if (gun) {
            if (auto* sprite = gun->getComponent<platform::MeshRenderer>()) {
                sprite->setEnabled(false);
            }
        }
        show(buy, true);
    };
    // The thresholds here equal the prices that touch subtracts, 100 and 300; a price change has
    // to be made in both places.
    if (cash >= 100) {
        offer(gun4, gun4Buy);
    }
    if (cash >= 300) {
        offer(gun5, gun5Buy);
    }
    // Runs after the offers on purpose: with enough coins an owned gun's buy object has just been
    // shown, and this hides it again in the same frame.
    unlockRule(gun4, gun4Buy, "Gun4");
    unlockRule(gun5, gun5Buy, "Gun5");
    if (coinsText) {
        coinsText->text = std::to_string(cash);
    }

    // 4. The pointer's ray, kept for this frame's touch.
    castFrom(input.pointerPosition(), hit);

    // 5. A touch (the mouse's button, or a finger going down).
    bool touched = false;
    if (input.pointerDown()) {
        touched = true;
    } else {
        for (const platform::Touch& t : input.touches()) {
            if (t.phase == platform::TouchPhase::Began) {
                // The ray is cast again from the finger's own position, replacing the pointer's
                // hit. The first finger that began this frame wins, and others are ignored.
                castFrom(t.position, hit);
                touched = true;
                break;
            }
        }
    }
    if (touched) {
        // A touch ends keyboard focus, so the marker disappears until an arrow key is used again.
        focus_ = -1;
        touch(hit.object.get());
    } else if (!focusTargets.empty()) {
        if (input.getKeyDown(platform::Key::Left) || input.getKeyDown(platform::Key::Up)) {
            moveFocus(-1);
        } else if (input.getKeyDown(platform::Key::Right) ||
                   input.getKeyDown(platform::Key::Down)) {
            moveFocus(1);
        } else if ((input.getKeyDown(platform::Key::Enter) ||
                    input.getKeyDown(platform::Key::Space)) &&
                   focus_ >= 0 && UIcamera) {
            const platform::Ref<platform::SceneObject>& target =
                focusTargets[static_cast<std::size_t>(focus_)];
            if (target && target->activeInHierarchy()) {
                glm::vec3 p =
                    UIcamera->worldToScreenPoint(target->node().position(), input.screenSize());
                // The ray may hit something other than the focused target, and whatever it hits
                // receives the touch.
                castFrom(glm::vec2(p), hit);
                touch(hit.object.get());
            }
        }
    }
    placeFocusMarker();
    placeEquippedBadge();
}

void GunSelection::unlockRule(const platform::Ref<platform::SceneObject>& gun,
                              const platform::Ref<platform::SceneObject>& buy, const char* key) {
    // Any stored value other than 1 counts as not bought and leaves the buy object and the
    // collider as they are.
    if (prefs().getInt(key) != 1) {
        return;
    }
    show(buy, false);
    if (gun) {
        if (auto* box = gun->getComponent<platform::BoxCollider>()) {
            box->setEnabled(true);
        }
    }
}

bool GunSelection::castFrom(glm::vec2 screenPoint, platform::RaycastHit& out) const {
    // Cleared first, so a miss or a disabled camera leaves an empty hit instead of the object from
    // an earlier cast.
    out = platform::RaycastHit{};
    if (!UIcamera || !UIcamera->isActiveAndEnabled()) {
        return false;
    }
    platform::CameraRay ray =
        UIcamera->screenPointToRay(screenPoint, engine().input().screenSize());
    // Touchable pictures may be triggers (they are nothing to stand on), so the ray sees them.
    return platform::Physics::raycast(ray.origin, ray.direction, UIcamera->farClip, &out, {},
                                      platform::QueryTriggers::collide);
}

void GunSelection::touch(platform::SceneObject* target) {
    // Played before the target is examined, so a touch that hits nothing is heard too.
    if (auto* own = getComponent<platform::AudioSource>(); own != nullptr && bsound) {
        own->playOneShot(bsound);
    }
    if (target == nullptr) {
        return;
    }
    if (backBtn && target == backBtn.get()) {
        // Goes back by build order: from scene index 2 this loads index 1, so the order of scenes
        // in the build matters.
        engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
        return;
    }
    const std::string& name = target->name();
    // The bound equals the length of kGunNames. "Gun3" matches at i = 2, and 2 is what gets
    // stored.
    for (int i = 0; i < 5; ++i) {
        if (name == kGunNames[i]) {
            prefs().setInt("TankSelected", i);
            show(loadingScreen, true);
            return;
        }
    }
    if (name == "buyGun4") {
        prefs().setInt("Gun4", 1);
        prefs().setInt("CashPref", prefs().getInt("CashPref") - 100);
    } else if (name == "buyGun5") {
        prefs().setInt("Gun5", 1);
        prefs().setInt("CashPref", prefs().getInt("CashPref") - 300);
    }
}

void GunSelection::moveFocus(int step) {
    const int n = static_cast<int>(focusTargets.size());
    int at = focus_;
    if (at < 0) {
        // The first key press only shows where the focus is: on the first gun that can be
        // touched, or on the first target at all.
        at = 0;
        for (int k = 0; k < n; ++k) {
            const auto& o = focusTargets[static_cast<std::size_t>(k)];
            if (o && o->activeInHierarchy() && o->name().starts_with("Gun")) {
                at = k;
                break;
            }
        }
        focus_ = at;
        return;
    }
    for (int tries = 0; tries < n; ++tries) {
        // The added n keeps a step to the left from going negative: with five targets, from 0 by
        // -1 gives (-1 + 5) % 5 = 4. Inactive targets are passed over, and after n tries the
        // search is back where it began, so the focus stays put if nothing else is active.
        at = ((at + step) % n + n) % n;
        const auto& o = focusTargets[static_cast<std::size_t>(at)];
        if (o && o->activeInHierarchy()) {
            focus_ = at;
            return;
        }
    }
}

void GunSelection::placeFocusMarker() {
    if (!focusMarker) {
        return;
    }
    // focus_ is used as an index without a range check, so focusTargets must not shrink while
    // something is focused.
    const platform::SceneObject* target =
        focus_ >= 0 ? focusTargets[static_cast<std::size_t>(focus_)].get() : nullptr;
    // A focused target can be hidden later, as a buy object is after its purchase; the marker goes
    // with it while focus_ keeps its place for the next arrow key.
    if (target == nullptr || !target->activeInHierarchy()) {
        focusMarker->setActive(false);
        return;
    }
    glm::vec3 p = target->node().position();
    glm::vec3 s = target->node().lossyScale();
    // In front of everything on the target, towards the camera, and a little larger than it.
    focusMarker->node().setPosition({p.x, p.y, p.z - 1.0f});
    // The target's world scale is written as the marker's local scale, so the sizes match only
    // while the marker's parents are unscaled. A target 2 wide gets a marker 2.12 wide; the
    // marker's own depth is kept.
    focusMarker->node().setLocalScale(
        {s.x * 1.06f, s.y * 1.04f, focusMarker->node().localScale().z});
    focusMarker->setActive(true);
}

void GunSelection::placeEquippedBadge() {
    if (!equippedBadge) {
        return;
    }
    const int chosen = prefs().getInt("TankSelected");
    // An index outside the list, or an empty entry, hides the badge. The stored index counts from
    // 0, so 2 marks the third entry and guns has to be listed in the order of kGunNames.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= guns.size() ||
        !guns[static_cast<std::size_t>(chosen)]) {
        equippedBadge->setActive(false);
        return;
    }
    glm::vec3 p = guns[static_cast<std::size_t>(chosen)]->node().position();
    equippedBadge->node().setPosition(p);
    equippedBadge->setActive(true);
}

}  // namespace game
