/*
 * Turns interface events into values on the scene's motorbike controller and opens or closes the
 * nitro offer. The controller is looked up once on creation, and every bike input goes through
 * that reference and is dropped when it is empty. The offer side works through the engine's time
 * scale and the shared flag GameSetup::Nos_once, which the next instance reads when it is created.
 */
#include "world/BikeUIControls.h"

#include "level/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/MotorbikeController.h"

namespace game {

void BikeUIControls::describe(platform::TypeInfo<BikeUIControls>& t) {
    t.field("bikeScript", &BikeUIControls::bikeScript)
        .field("NosPanel", &BikeUIControls::NosPanel)
        .field("nosbtn2", &BikeUIControls::nosbtn2)
        .operation("BikeAccelForward", &BikeUIControls::BikeAccelForward)
        .operation("BikeAccelBack", &BikeUIControls::BikeAccelBack)
        .operation("BikeSteer", &BikeUIControls::BikeSteer)
        .operation("BikeHandBrake", &BikeUIControls::BikeHandBrake)
        .operation("BikeShift", &BikeUIControls::BikeShift)
        .operation("Nos_panel_true", &BikeUIControls::Nos_panel_true)
        .operation("Nos_panel_false", &BikeUIControls::Nos_panel_false)
        .operation("nos_panel_backbutton", &BikeUIControls::nos_panel_backbutton)
        .operation("unlock_Nos_pressed", &BikeUIControls::unlock_Nos_pressed)
        .operation("ShowRewardedVideo", &BikeUIControls::ShowRewardedVideo);
}

void BikeUIControls::awake() {
    // The search runs only here and overwrites whatever the field held, so a controller added to
    // the scene later is not picked up.
    bikeScript = engine().world().findObjectOfType<platform::MotorbikeController>();
    if (GameSetup::Nos_once) {
        Nos_panel_false();
    }
}

platform::MotorbikeController* BikeUIControls::bike() const {
    return bikeScript.get();
}

void BikeUIControls::BikeAccelForward(float amount) {
    // The amount is stored as given, without clamping. Forward and reverse are separate fields, so
    // releasing one pedal leaves the other's value alone.
    if (auto* b = bike()) {
        b->forwardThrottle = amount;
    }
}

void BikeUIControls::BikeAccelBack(float amount) {
    if (auto* b = bike()) {
        b->reverseThrottle = amount;
    }
}

void BikeUIControls::BikeSteer(float amount) {
    if (auto* b = bike()) {
        b->steeringAmount = amount;
    }
}

void BikeUIControls::BikeHandBrake(bool HBrakeing) {
    if (auto* b = bike()) {
        b->handBrake = HBrakeing;
    }
}

void BikeUIControls::BikeShift(bool Shifting) {
    if (auto* b = bike()) {
        b->shift = Shifting;
    }
}

void BikeUIControls::Nos_panel_true() {
    // The pause does not depend on the panel: with no NosPanel set, time still stops until one of
    // the two closing operations sets the scale back to 1.
    engine().time().setTimeScale(0);
    if (auto* panel = NosPanel.get()) {
        panel->setActive(true);
    }
}

void BikeUIControls::Nos_panel_false() {
    engine().time().setTimeScale(1);
    if (auto* panel = NosPanel.get()) {
        panel->setActive(false);
    }
    if (auto* offer = nosbtn2.get()) {
        offer->setActive(false);
    }
    // This is what separates this operation from nos_panel_backbutton: the flag outlives the
    // component, so a later awake() closes the offer again.
    GameSetup::Nos_once = true;
}

void BikeUIControls::nos_panel_backbutton() {
    engine().time().setTimeScale(1);
    if (auto* panel = NosPanel.get()) {
        panel->setActive(false);
    }
}

void BikeUIControls::unlock_Nos_pressed() {
    platform::Log::info("unlock_Nos_pressed");
}

void BikeUIControls::ShowRewardedVideo() {}

}  // namespace game
