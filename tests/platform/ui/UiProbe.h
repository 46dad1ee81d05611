#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Gui.h"

namespace test {

/// Takes every kind of operation a button binding can call and writes each call down as
/// "label:call".
class UiProbe : public platform::Component {
public:
    std::string label = "P";

    static std::vector<std::string>& events();
    static std::vector<std::string> take();
    static void describe(platform::TypeInfo<UiProbe>& t);

    void Ping() { note("Ping"); }
    void SetLevel(int level) { note("SetLevel " + std::to_string(level)); }
    void SetVolume(float volume);
    void SetMuted(bool muted) { note(muted ? "SetMuted true" : "SetMuted false"); }
    void Say(std::string text) { note("Say " + text); }
    void Pick(platform::SceneObject* object);
    void Explode();

    void note(const std::string& what) { events().push_back(label + ":" + what); }
};

/// Draws a "Pause" button, a label and a box in the immediate-mode pass and counts clicks.
class UiGuiProbe : public platform::Component {
public:
    static constexpr platform::GuiRect kPause{860, 490, 200, 100};  // the screen's centre
    int clicks = 0;

    void onGui(platform::Gui& gui) override;
};

/// Registers the interface types and the probes.
void registerUiTestTypes();

}  // namespace test
