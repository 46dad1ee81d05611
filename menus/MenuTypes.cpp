/*
 * Enters the menu classes and one enumeration in the shared type registry, each under a text name.
 * The includes are needed in full because every add call takes the class itself as its template
 * argument. A new menu component needs both its include and its add line here.
 */
#include "menus/MenuTypes.h"

#include "menus/AnimationManager.h"
#include "menus/AnimationScene.h"
#include "menus/ButtonShortcut.h"
#include "menus/ChaseStage.h"
#include "menus/CutsceneCamera.h"
#include "menus/GunSelection.h"
#include "menus/LevelNumbers.h"
#include "menus/LevelSelection.h"
#include "menus/LoadSceneWhenShown.h"
#include "menus/MainMenu.h"
#include "menus/MenuNavigator.h"
#include "menus/MenuSound.h"
#include "menus/MenuToast.h"
#include "menus/MissionSelection.h"
#include "menus/MissionStory.h"
#include "menus/PaletteSwatch.h"
#include "menus/PlayerSelection.h"
#include "menus/PrivacyPolicyHandler.h"
#include "menus/ScaledUi.h"
#include "menus/SettingsEffects.h"
#include "menus/SettingsPanel.h"
#include "menus/StoryBoardPicker.h"
#include "menus/TextTyping.h"
#include "menus/Turntable.h"
#include "menus/UserConsentManager.h"
#include "menus/loadingScene.h"

namespace game {

void registerMenuTypes() {
    auto& r = platform::TypeRegistry::instance();
    // Pairs each role's text name with its number, so "lock" stands for 3. The numbers are written
    // out by hand and have to agree with the PaletteRole enumerators when a role is added or
    // moved.
    r.enumeration<PaletteRole>("PaletteRole", {{"playerHealth", 0},
                                               {"enemyHealth", 1},
                                               {"enemyMarker", 2},
                                               {"lock", 3},
                                               {"unlocked", 4}});
    // Each string repeats the class's spelling in code, including the lower-case `loadingScene`.
    // The text is separate from the C++ name, so renaming a class does not change the name it is
    // registered under.
    r.add<UserConsentManager>("UserConsentManager");
    r.add<PrivacyPolicyHandler>("PrivacyPolicyHandler");
    r.add<MainMenu>("MainMenu");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<MissionSelection>("MissionSelection");
    r.add<LevelSelection>("LevelSelection");
    r.add<LevelNumbers>("LevelNumbers");
    r.add<GunSelection>("GunSelection");
    r.add<AnimationManager>("AnimationManager");
    r.add<AnimationScene>("AnimationScene");
    r.add<ChaseStage>("ChaseStage");
    r.add<CutsceneCamera>("CutsceneCamera");
    r.add<loadingScene>("loadingScene");
    r.add<MenuToast>("MenuToast");
    r.add<MenuNavigator>("MenuNavigator");
    r.add<MenuSound>("MenuSound");
    // The template instance is registered as a type of its own, with the angle brackets as part of
    // its name, next to the SettingsEffects entry.
    r.add<Singleton<SettingsEffects>>("Singleton<SettingsEffects>");
    r.add<SettingsEffects>("SettingsEffects");
    r.add<SettingsPanel>("SettingsPanel");
    r.add<ScaledUi>("ScaledUi");
    r.add<PaletteSwatch>("PaletteSwatch");
    // The story players of the level scenes, and the selection screens' small helpers.
    r.add<TextTyping>("TextTyping");
    r.add<MissionStory>("MissionStory");
    r.add<StoryBoardPicker>("StoryBoardPicker");
    r.add<Turntable>("Turntable");
    r.add<ButtonShortcut>("ButtonShortcut");
    r.add<LoadSceneWhenShown>("LoadSceneWhenShown");
}

}  // namespace game
