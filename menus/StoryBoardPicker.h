#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// Shows the story board of the level being played: a level scene may carry the boards of all
/// five level positions, and this keeps the one whose position is the scene's number (the
/// name "level3" without its first five letters, as the typed story reads it) and hides the
/// others. A scene number without a board (a bonus level) shows none.
///
/// The story belongs to the road into a level: with `onlyAfterCutScene` a board shows only
/// when the level has come in from its chase cut-scene (`AnimationManager.isSkipped`), not
/// when a level is opened directly (a bonus level from the main menu, a test, `--scene`).
///
///     {"type": "StoryBoardPicker", "boards": [{"ref": "StoryCanvas/Story1"}, ...]}
class StoryBoardPicker : public platform::Component {
public:
    /// Element k - 1 is the board of level position k.
    std::vector<platform::Ref<platform::SceneObject>> boards;
    bool onlyAfterCutScene = true;

    static void describe(platform::TypeInfo<StoryBoardPicker>& t);

    void awake() override;
};

}  // namespace game
