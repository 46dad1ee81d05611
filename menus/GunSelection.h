#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class Camera;
class Text;
}  // namespace platform

namespace game {

/// The gun selection: five gun sprites in the world, seen through `UIcamera`, that the player
/// touches through a ray cast from the screen. Guns 1 to 3 are free and always touchable (their
/// colliders are on in the layout); gun 4 costs 100 coins and gun 5 300, bought by touching the
/// buy objects "buyGun4" and "buyGun5", after which their own colliders are switched on.
/// Touching a gun stores its index (gun number - 1) in the key `TankSelected` and shows the
/// loading screen. Everything is redrawn from the stored keys every frame; the screen has no
/// operations of its own.
///
/// A buy object shows once the coins reach its price and is hidden once its gun is bought; it is
/// not hidden again when the coins fall below the price, so a purchase through it can take the
/// balance below 0.
///
/// Keyboard and controller: the arrow keys move a focus over `focusTargets` and Enter or Space
/// touches the focused one, by the same ray through the point where it is seen, so every rule of a
/// touch (a collider that is off, something in front) holds for a key press too.
class GunSelection : public platform::Component {
public:
    /// The touchable back object.
    platform::Ref<platform::SceneObject> backBtn;
    /// "Gun4" and "Gun5": each draws a sprite of its own and has a box collider.
    platform::Ref<platform::SceneObject> gun4;
    platform::Ref<platform::SceneObject> gun5;
    /// "buyGun4" and "buyGun5".
    platform::Ref<platform::SceneObject> gun4Buy;
    platform::Ref<platform::SceneObject> gun5Buy;
    /// The last hit of the pointer ray (empty when it hit nothing).
    platform::RaycastHit hit;
    platform::Ref<platform::Camera> UIcamera;
    /// Shown when a gun is chosen.
    platform::Ref<platform::SceneObject> loadingScreen;
    /// The touch sound, played on this object's own audio player.
    platform::AudioClip bsound;

    // Keyboard and controller focus (optional): the objects the arrows step through, in
    // reading order, and the marker put over the focused one while keys are in use.
    std::vector<platform::Ref<platform::SceneObject>> focusTargets;
    platform::Ref<platform::SceneObject> focusMarker;
    /// Marks the gun whose index `TankSelected` holds (optional).
    platform::Ref<platform::SceneObject> equippedBadge;
    /// The guns "Gun1" to "Gun5", for the equipped badge.
    std::vector<platform::Ref<platform::SceneObject>> guns;
    /// Shows the coin balance (optional).
    platform::Ref<platform::Text> coinsText;

    static void describe(platform::TypeInfo<GunSelection>& t);

    void update() override;

private:
    /// What a touch does to the object the ray hit.
    void touch(platform::SceneObject* target);
    void unlockRule(const platform::Ref<platform::SceneObject>& gun,
                    const platform::Ref<platform::SceneObject>& buy, const char* key);
    bool castFrom(glm::vec2 screenPoint, platform::RaycastHit& out) const;
    void moveFocus(int step);
    void placeFocusMarker();
    void placeEquippedBadge();

    int focus_ = -1;  // index into focusTargets; -1 until a key is used
};

}  // namespace game
