// The play-script reader and runner, over the test fixtures' scenes, with a budget of a minute of
// frames per input (a script may legitimately wait an hour).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioModule.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::EngineOptions options;
    options.contentDir = fuzz::contentDir("tests");
    options.headless = true;
    options.logToFile = false;
    // A fresh engine each time: a script changes the world, the prefs and the time.
    auto engine = std::make_unique<platform::Engine>(options);
    // The standard modules, but no sound device at all: closing SDL's dummy device waits out its
    // period on every input, and the mixer follows the frame clock without one.
    engine->addModule(std::make_unique<platform::UiModule>());
    engine->addModule(std::make_unique<platform::AudioModule>("mp-fuzz-none"));
    platform::installPlatformModules(*engine);
    std::ostringstream out;
    {
        platform::ScriptRunner runner(*engine, out);
        // A minute of play per input: a script may wait an hour, which would read as a hang.
        runner.setFrameBudget(3600);
        platform::installScriptCommands(*engine, runner);
        int code = runner.runText(text, "fuzz.txt");
        if (code < 0 || code > 2) {
            __builtin_trap();
        }
    }
    engine.reset();
    fuzz::forgetLog();
    return 0;
}
