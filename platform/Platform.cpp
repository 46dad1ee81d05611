#include "platform/Platform.h"

#include <mutex>

#include "platform/core/Engine.h"
#include "platform/script/ScriptRunner.h"

namespace platform {

void registerPlatformTypes() {
    static std::once_flag once;
    std::call_once(once, [] {});
}

void installPlatformModules(Engine&) {}

void installScriptCommands(Engine&, ScriptRunner& runner) {
    auto later = [](const char* what) {
        return [what](const std::vector<std::string>&, std::string& error) {
            error = std::string(what) + " is not available yet";
            return false;
        };
    };
    runner.addCommand("press", later("press"));
    runner.addCommand("tap", later("tap"));
    runner.addCommand("ads", later("ads"));
    auto laterExpect = [](const char* what) {
        return [what](const std::vector<std::string>&, ScriptRunner::Verdict&,
                      std::string& error) {
            error = std::string("expect ") + what + " is not available yet";
            return false;
        };
    };
    runner.addExpectation("text", laterExpect("text"));
    runner.addExpectation("analytics", laterExpect("analytics"));
    runner.addExpectation("sound", laterExpect("sound"));
}

}  // namespace platform
