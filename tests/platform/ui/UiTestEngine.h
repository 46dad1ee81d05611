#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UiProbe.h"
#include "helpers/TestEngine.h"
#include "platform/ui/UiModule.h"

namespace test {

/// A headless engine with the interface module, driven the way a finger drives a phone.
class UiTestEngine {
public:
    UiTestEngine() {
        registerUiTestTypes();
        auto module = std::make_unique<platform::UiModule>();
        ui = module.get();
        e->addModule(std::move(module));
        UiProbe::events().clear();
    }

    platform::Engine* operator->() { return &*e; }

    /// A finger event at a canvas point (turned into screen pixels for the current screen).
    void touch(int id, platform::TouchPhase phase, glm::vec2 canvasPoint) {
        e->input().queueTouch(id, phase, ui->scaler().canvasToScreen(canvasPoint));
    }
    /// Taps a canvas point and runs the two frames the tap takes.
    void tapAndSettle(glm::vec2 canvasPoint) {
        ui->tap(canvasPoint);
        e->step();
        e->step();
    }
    std::vector<std::string> clickedPaths() const {
        std::vector<std::string> out;
        for (const auto& c : ui->clicks()) {
            out.push_back(c.path);
        }
        return out;
    }

    TestEngine e;
    platform::UiModule* ui = nullptr;
};

}  // namespace test
