#include "menus/MenuTypes.h"

#include "menus/AnimationManager.h"
#include "menus/GunSelection.h"
#include "menus/LevelNumbers.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MenuNavigator.h"
#include "menus/MenuSound.h"
#include "menus/MenuToast.h"
#include "menus/MissionSelection.h"
#include "menus/PaletteSwatch.h"
#include "menus/PlayerSelection.h"
#include "menus/PrivacyPolicyHandler.h"
#include "menus/ScaledUi.h"
#include "menus/SettingsEffects.h"
#include "menus/SettingsPanel.h"
#include "menus/UserConsentManager.h"
#include "menus/loadingScene.h"

namespace game {

void registerMenuTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.enumeration<PaletteRole>("PaletteRole", {{"playerHealth", 0},
                                               {"enemyHealth", 1},
                                               {"enemyMarker", 2},
                                               {"lock", 3},
                                               {"unlocked", 4}});
    r.add<UserConsentManager>("UserConsentManager");
    r.add<PrivacyPolicyHandler>("PrivacyPolicyHandler");
    r.add<MainMenu>("MainMenu");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<MissionSelection>("MissionSelection");
    r.add<LevelSelection>("LevelSelection");
    r.add<LevelNumbers>("LevelNumbers");
    r.add<GunSelection>("GunSelection");
    r.add<AnimationManager>("AnimationManager");
    r.add<loadingScene>("loadingScene");
    r.add<MenuToast>("MenuToast");
    r.add<MenuNavigator>("MenuNavigator");
    r.add<MenuSound>("MenuSound");
    r.add<Singleton<SettingsEffects>>("Singleton<SettingsEffects>");
    r.add<SettingsEffects>("SettingsEffects");
    r.add<SettingsPanel>("SettingsPanel");
    r.add<ScaledUi>("ScaledUi");
    r.add<PaletteSwatch>("PaletteSwatch");
}

}  // namespace game
