#pragma once

#include <glm/glm.hpp>

#include "services/Singleton.h"

namespace platform {
class Gui;
}

namespace game {

/// Debug settings for the event log: switches it on or off for the run, offers two on-screen
/// buttons (export, delete) while it is on, and reports taps in the debug log. One per process:
/// it survives scene changes and a later copy removes itself, though not before copying its own
/// switch into Logger.IsActivated (so the switch of the scene last loaded is the one in force,
/// while the buttons stay those of the first copy).
class LogSettings : public Singleton<LogSettings> {
public:
    static void describe(platform::TypeInfo<LogSettings>& t);

    void awake() override;
    void start() override;
    void update() override;
    void onGui(platform::Gui& gui) override;

    /// Scene setting: copied into Logger.IsActivated; also shows the buttons.
    bool isActive = true;

private:
    void exportLogFile();
    void deleteLogFile();

    /// Screen position where the current touch began.
    glm::vec3 _fp{0};
    /// Screen position where the current touch is or ended.
    glm::vec3 _lp{0};
    /// Largest movement on each axis, in pixels, that still counts as a tap.
    float _dragDistance = 0;
};

}  // namespace game
