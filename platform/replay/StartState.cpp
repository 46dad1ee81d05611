/*
 * Turns the registered statics and prefs into plain lists and puts them back before a run. Statics
 * travel as text through their field codecs, so capture and restore must agree on each codec's
 * format; prefs travel as integers.
 */
#include "platform/replay/StartState.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

namespace platform {
namespace {

// Passed to the codecs while statics are restored; any object lookup fails with a message, because
// no scene is loaded yet.
class NoObjects final : public ValueContext {
public:
    SceneObject* findObject(std::string_view path, std::string& error) override {
        error = "no object \"" + std::string(path) + "\" exists before the first scene";
        return nullptr;
    }
};

}  // namespace

StartState::Statics StartState::captureStatics() {
    Statics out;
    for (const TypeDesc* t : TypeRegistry::instance().types()) {
        for (const FieldDesc& f : t->ownStatics()) {
            out.emplace_back(t->name() + "." + f.name, f.codec->toText(f.address(nullptr)));
        }
    }
    // Makes the list independent of the order in which types were registered.
    std::sort(out.begin(), out.end());
    return out;
}

// Stops at the first failure; statics set before it keep their new values, and statics not in the
// list are left untouched.
bool StartState::restoreStatics(Engine&, const Statics& statics, std::string& error) {
    NoObjects context;
    for (const auto& [name, text] : statics) {
        const FieldDesc* f = TypeRegistry::instance().findStatic(name);
        if (f == nullptr) {
            error = "the recording sets the static " + name + ", which this build does not have";
            return false;
        }
        void* value = f->address(nullptr);
        if (f->codec->toText(value) == text) {
            continue;  // lists cannot be set from text, and most values are as they start
        }
        std::string why;
        if (!f->codec->fromText(value, text, context, why)) {
            error = "the static " + name + " cannot be set to \"" + text + "\": " + why;
            return false;
        }
    }
    return true;
}

StartState::PrefValues StartState::capturePrefs(Engine& engine) {
    return engine.prefs().all();
}

// Keys that `prefs` doesn't mention are not removed.
void StartState::restorePrefs(Engine& engine, const PrefValues& prefs) {
    for (const auto& [key, value] : prefs) {
        engine.prefs().setInt(key, value);
    }
}

}  // namespace platform
