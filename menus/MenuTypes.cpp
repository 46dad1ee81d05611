#include "menus/MenuTypes.h"

#include "menus/AnimationManager.h"
#include "menus/ButtonShortcut.h"
#include "menus/GunSelection.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MissionSelection.h"
#include "menus/MissionStory.h"
#include "menus/PlayerSelection.h"
#include "menus/StoryBoardPicker.h"
#include "menus/TextTyping.h"
#include "menus/Turntable.h"

namespace game {

void registerMenuTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.add<LevelSelection>("LevelSelection");
    r.add<MissionSelection>("MissionSelection");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<AnimationManager>("AnimationManager");
    r.add<MainMenu>("MainMenu");
    // Rider and gun selection, the story players and their small helpers.
    r.add<GunSelection>("GunSelection");
    r.add<TextTyping>("TextTyping");
    r.add<MissionStory>("MissionStory");
    r.add<StoryBoardPicker>("StoryBoardPicker");
    r.add<Turntable>("Turntable");
    r.add<ButtonShortcut>("ButtonShortcut");
}

}  // namespace game
