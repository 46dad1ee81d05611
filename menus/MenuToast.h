#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace game {

/// A short note that pops up over a screen and goes by itself ("Finish level 2 to open this
/// one"), so a touch on something locked is answered. Put it on an object that stays active;
/// it shows and hides `panel`.
class MenuToast : public platform::Component {
public:
    platform::Ref<platform::SceneObject> panel;
    platform::Ref<platform::Text> message;
    /// How long a note stays, in real seconds (it stays through a paused game too).
    float seconds = 2.2f;

    static void describe(platform::TypeInfo<MenuToast>& t);

    void update() override;

    /// Shows `text`; a note already showing is replaced and its time starts again.
    void Show(const std::string& text);

private:
    float left_ = 0;
};

}  // namespace game
