#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// The consent question of the first scene (build index 0). On the very first launch it shows
/// the question and waits; the answer is stored, handed to the ad service and the game moves on
/// half a second later. On later launches it hands the stored answer over and moves on after
/// two seconds. Placed in a later scene it only shows its privacy button there, and an answer
/// given there rewrites the stored one without changing scene.
class UserConsentManager : public platform::Component {
public:
    /// The question with its Yes and No buttons.
    platform::Ref<platform::SceneObject> TermsPanel;
    /// The privacy button of later scenes.
    platform::Ref<platform::SceneObject> PrivacyButton;
    /// The consent screen's backdrop, hidden in later scenes.
    platform::Ref<platform::SceneObject> Background;
    /// The answer in effect.
    bool userConsent = false;

    static void describe(platform::TypeInfo<UserConsentManager>& t);

    void start() override;

    void OnClickYes();
    void OnClickNo();
    /// Loads the scene after the active one (the main menu).
    void LoadNextScene();

private:
    void answer(bool consent);
    void initializeAds();
};

}  // namespace game
