#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class MotorbikeController;
}

namespace game {

/// The rider's on-screen motorbike controls, on the control group of the level's interface.
/// Its operations are what the pedals, the steering buttons, the hand brake and the boost are
/// bound to (hold-to-press controls pass 1 or true while held and 0 or false on release), and
/// what the nitro offer panel's buttons call. Keys reach the same operations through the same
/// controls (see ControlKeys), so a bike is driven one way only.
///
///     {"type": "BikeUIControls", "NosPanel": {"ref": "Canvas/RiderControls/NosPanel"},
///      "nosbtn2": {"ref": "Canvas/RiderControls/NosOffer"}}
///
/// On creation it takes the scene's motorbike controller; without one every bike input does
/// nothing. When the nitro offer was already dealt with (`GameSetup.Nos_once`: the level is
/// being played again without a new level choice) the panel and the offer button are hidden at
/// once and the game runs at normal speed.
class BikeUIControls : public platform::Component {
public:
    /// The nitro offer panel: shown (with the game paused) by Nos_panel_true.
    platform::Ref<platform::SceneObject> NosPanel;
    /// The nitro offer button, hidden for good once the offer has been dealt with.
    platform::Ref<platform::SceneObject> nosbtn2;

    void awake() override;

    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);
    /// Pauses the game (time scale 0) and shows the nitro offer.
    void Nos_panel_true();
    /// Resumes, hides the panel and the offer button, and marks the offer dealt with.
    void Nos_panel_false();
    /// Resumes and hides the panel; the offer stays.
    void nos_panel_backbutton();
    void unlock_Nos_pressed();
    /// The offer's video button: nothing yet.
    void ShowRewardedVideo();

    platform::MotorbikeController* bike() const;

    static void describe(platform::TypeInfo<BikeUIControls>& t);

private:
    /// The scene's motorbike controller, found on creation.
    platform::Ref<platform::MotorbikeController> bikeScript;
};

}  // namespace game
