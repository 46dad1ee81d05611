#pragma once

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace game {

/// The menus' interface sounds beyond the click: a control plays one by name (a purchase, a
/// panel opening), and `rewardClip` answers a completed rewarded video while the screen is
/// enabled (coins landing, a level opening). Plays on the AudioSource of its own object.
class MenuSound : public platform::Component {
public:
    platform::AudioClip rewardClip;

    static void describe(platform::TypeInfo<MenuSound>& t);

    void onEnable() override;
    void onDisable() override;

    /// Plays the clip `clip` (a name under content/audio) once.
    void Play(const std::string& clip);

private:
    void playClip(const platform::AudioClip& clip);
    platform::Signal<>::Token rewardedToken_ = 0;
};

}  // namespace game
