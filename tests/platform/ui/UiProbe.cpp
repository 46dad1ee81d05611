/*
 * Lets a test see which operations were called on a probe component and with what argument. Each
 * call appends a text entry to one list shared by the whole process, and take() empties that list
 * as it reads it, while the registration at the end adds both probe types to the type registry.
 * Explode throws before noting anything, so it leaves no entry.
 */
#include "UiProbe.h"

#include <charconv>
#include <stdexcept>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiTypes.h"

namespace test {

std::vector<std::string>& UiProbe::events() {
    static std::vector<std::string> e;
    return e;
}

std::vector<std::string> UiProbe::take() {
    auto e = events();
    events().clear();
    return e;
}

void UiProbe::SetVolume(float volume) {
    char buf[32];
    // to_chars writes the shortest exact form and no terminating zero, so the string ends at
    // res.ptr: 0.5 gives "SetVolume 0.5".
    auto res = std::to_chars(buf, buf + sizeof buf, volume);
    note("SetVolume " + std::string(buf, res.ptr));
}

void UiProbe::Pick(platform::SceneObject* object) {
    note("Pick " + (object ? object->path() : std::string("null")));
}

void UiProbe::Explode() {
    throw std::runtime_error("boom");
}

void UiProbe::describe(platform::TypeInfo<UiProbe>& t) {
    t.field("label", &UiProbe::label)
        .operation("Ping", &UiProbe::Ping)
        .operation("SetLevel", &UiProbe::SetLevel)
        .operation("SetVolume", &UiProbe::SetVolume)
        .operation("SetMuted", &UiProbe::SetMuted)
        .operation("Say", &UiProbe::Say)
        .operation("Pick", &UiProbe::Pick)
        .operation("Explode", &UiProbe::Explode);
}

void UiGuiProbe::onGui(platform::Gui& gui) {
    if (gui.button(kPause, "Pause")) {
        ++clicks;
    }
    gui.label({10, 10, 300, 40}, "Score 120");
    gui.box({0, 0, 1920, 60}, {0, 0, 0, 0.5f});
}

void registerUiTestTypes() {
    platform::registerUiTypes();
    platform::TypeRegistry::instance().add<UiProbe>("UiProbe");
    platform::TypeRegistry::instance().add<UiGuiProbe>("UiGuiProbe");
}

}  // namespace test
