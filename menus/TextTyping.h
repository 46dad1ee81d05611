#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace platform {
class AudioSource;
class Text;
}  // namespace platform

namespace game {

/// The typed story of a level scene: at scene start it picks the story of the scene's number
/// (the name "level3" or "Level16" without its first five letters), types it into `StoryBoard`
/// one character per `showtime` seconds of game time with a click each tick, and hides its own
/// object (the panel) a second after the text is complete. A scene number without a story of its
/// own types `StoryText` as the scene sets it.
///
/// The click sounds once per character and once more on the tick that finds the text complete.
class TextTyping : public platform::Component {
public:
    /// Played once per typing tick.
    platform::AudioClip clip;
    /// Typed when the scene number has no story of its own; replaced by that story otherwise.
    std::string StoryText;
    /// Index of the next character to type.
    int l = 0;
    platform::Ref<platform::Text> StoryBoard;
    /// Plays `clip`; this object's own audio player when the scene names none.
    platform::Ref<platform::AudioSource> audioSource;
    /// The whole text has been typed.
    bool isMissionTyping = false;

    /// Seconds of game time per character at scene start.
    static constexpr float kTypingInterval = 0.1f;

    static void describe(platform::TypeInfo<TextTyping>& t);

    void start() override;
    void update() override;

    /// Stops whatever is being typed, shows the box and types `str` one character per
    /// `showtime` seconds.
    void StartMissionMessage(float showtime, std::string str);
    /// Hides the panel at once.
    void Skip();

    /// The built-in story of a scene number, if it has one.
    static std::optional<std::string_view> storyFor(int sceneNumber);
    /// The number in a level scene's name: the name without its first five characters, read as
    /// a decimal integer; nothing when that is not a number.
    static std::optional<int> sceneNumberOf(std::string_view sceneName);

private:
    platform::Task typing(float showtime, std::string str);
};

}  // namespace game
