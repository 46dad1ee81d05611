/*
 * Asks for consent once, remembers the answer in the preferences and passes it to the ad service
 * before the next scene loads. start() chooses between three paths: a later scene, a first scene
 * already answered, and a first scene still waiting. Both buttons go through answer(), which
 * stores the choice and starts the ads.
 */
#include "menus/UserConsentManager.h"

#include "menus/MenuSupport.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace game {

using namespace menu_support;

void UserConsentManager::describe(platform::TypeInfo<UserConsentManager>& t) {
    t.field("TermsPanel", &UserConsentManager::TermsPanel)
        .field("PrivacyButton", &UserConsentManager::PrivacyButton)
        .field("Background", &UserConsentManager::Background)
        .field("userConsent", &UserConsentManager::userConsent)
        .operation("OnClickYes", &UserConsentManager::OnClickYes)
        .operation("OnClickNo", &UserConsentManager::OnClickNo)
        .operation("LoadNextScene", &UserConsentManager::LoadNextScene);
}

void UserConsentManager::start() {
    submit("UserConsent_Screen_Opened");
    if (engine().scenes().currentBuildIndex() != 0) {
        show(Background, false);
        show(PrivacyButton, true);
        return;
    }
    // TermsShown records that an answer exists, which userConsent alone cannot tell: a stored 0
    // there means No, not unanswered.
    if (prefs().getInt("TermsShown", 0) != 0) {
        userConsent = prefs().getInt("userConsent") != 0;
        platform::Log::info(std::string("User consent: ") + (userConsent ? "true" : "false"));
        initializeAds();
        invoke("LoadNextScene", 2);
        return;
    }
    show(TermsPanel, true);
}

void UserConsentManager::OnClickYes() {
    answer(true);
    submit("UserConsent_Yes_BtnClicked");
    // Only the first scene moves on after an answer; elsewhere the player stays in the same scene.
    if (engine().scenes().currentBuildIndex() == 0) {
        invoke("LoadNextScene", 0.5);
    }
}

void UserConsentManager::OnClickNo() {
    answer(false);
    submit("UserConsent_No_BtnClicked");
    if (engine().scenes().currentBuildIndex() == 0) {
        invoke("LoadNextScene", 0.5);
    }
}

void UserConsentManager::answer(bool consent) {
    prefs().setInt("userConsent", consent ? 1 : 0);
    prefs().setInt("TermsShown", 1);
    // Must be set before initializeAds(), which takes the answer from this field and not from a
    // parameter.
    userConsent = consent;
    platform::Log::info(std::string("User consent: ") + (consent ? "true" : "false"));
    initializeAds();
    show(TermsPanel, false);
}

void UserConsentManager::initializeAds() {
    // The first scene must hold the ad object; without it the answer reaches no ad service,
    // which is said once, and the game goes on.
    if (platform::AdService* service = ads()) {
        service->InitializeAds(userConsent);
    } else {
        platform::Log::error(
            "ADS: no AdService in this scene, so the consent answer reaches no ad service");
    }
}

void UserConsentManager::LoadNextScene() {
    // The index is read when the delayed call runs, so from scene 0 this loads scene 1.
    engine().scenes().loadScene(engine().scenes().currentBuildIndex() + 1);
}

}  // namespace game
