#include "services/LogSettings.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/system/OpenAddress.h"
#include "platform/ui/Gui.h"
#include "services/Logger.h"

namespace game {
namespace {

constexpr float kButtonSize = 100;

}  // namespace

void LogSettings::describe(platform::TypeInfo<LogSettings>& t) {
    t.base<Singleton<LogSettings>>()
        .field("isActive", &LogSettings::isActive)
        .field("_fp", &LogSettings::_fp)
        .field("_lp", &LogSettings::_lp)
        .field("_dragDistance", &LogSettings::_dragDistance);
}

void LogSettings::awake() {
    // A later copy removes itself in the creation step, but the switch and the log file are the
    // steps after it and run for that copy too: the newest scene's setting is the one in force.
    claimInstance();
    Logger::IsActivated = isActive;
    Logger::ensureLogFile();
}

void LogSettings::start() {
    // 15 % of the screen height, in whole pixels as the integer division leaves it.
    const int height = engine().input().screenSize().y;
    _dragDistance = static_cast<float>((height * 15) / 100);
}

void LogSettings::update() {
    const auto& touches = engine().input().touches();
    if (touches.size() != 1) {
        return;
    }
    const platform::Touch& touch = touches.front();
    const glm::vec3 at(touch.position, 0);
    switch (touch.phase) {
        case platform::TouchPhase::Began:
            _fp = at;
            _lp = at;
            break;
        case platform::TouchPhase::Moved:
            _lp = at;
            break;
        case platform::TouchPhase::Ended:
            _lp = at;
            if (std::abs(_lp.x - _fp.x) <= _dragDistance &&
                std::abs(_lp.y - _fp.y) <= _dragDistance) {
                platform::Log::info("Tap");
            }
            break;
        default:
            break;
    }
}

void LogSettings::onGui(platform::Gui& gui) {
    if (!isActive) {
        return;
    }
    // Stacked from the top-left corner, the way a default immediate-mode layout places them.
    if (gui.button({0, 0, kButtonSize, kButtonSize}, "export logfile")) {
        exportLogFile();
    }
    if (gui.button({0, kButtonSize, kButtonSize, kButtonSize}, "Delete")) {
        deleteLogFile();
    }
}

void LogSettings::exportLogFile() {
    // The platform opens http and https addresses only, so on this desktop build the file's
    // path is refused with a log line. That is the intended, safe outcome: no file opener is
    // started on the player's machine.
    platform::openAddress(Logger::logFilePath());
}

void LogSettings::deleteLogFile() {
    Logger::recreateLogFile();
}

}  // namespace game
