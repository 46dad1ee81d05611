#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Ref.h"

namespace platform {
class AdService;
class AudioSource;
class Button;
class Prefs;
class SceneObject;
class Text;
}  // namespace platform

// What the menu screens share: the analytics calling pattern, showing and hiding objects that
// may be unassigned, the store, the ad object and the click sound.
namespace game::menu_support {

/// Builds a CustomEvent named `name` and submits it, in one step, as every screen does. A name
/// that fails the check throws, ending the caller's step (the frame logs it).
void submit(const std::string& name);

/// Shows or hides `object`; an unassigned or destroyed reference is skipped.
void show(const platform::Ref<platform::SceneObject>& object, bool visible);
/// Sets the button's interactable flag; skipped when there is none.
void enableButton(platform::Button* button, bool enabled);
/// The first Button of `object`, or nullptr.
platform::Button* buttonOf(const platform::Ref<platform::SceneObject>& object);
/// Sets a text when the reference holds one.
void setText(const platform::Ref<platform::Text>& text, const std::string& value);

platform::Prefs& prefs();
/// The live AdService, or nullptr (every show call is skipped then).
platform::AdService* ads();

/// Plays `clip` once on `source`; nothing when either is missing.
void click(platform::AudioSource* source, const platform::AudioClip& clip);

/// The whole number written in `text` from `from` on ("Mission3" from 7 gives 3); nothing when
/// that part is missing or is not a number. `who` names the caller for the one error line.
std::optional<int> numberAfter(std::string_view text, std::size_t from, std::string_view who);

/// The level position 1 to 5 within its mission of the chosen global level.
int levelPosition();

}  // namespace game::menu_support
