/*
 * Test components that make engine behaviour visible. Lifecycle calls and operations on a Recorder
 * pass through note into one static list, so the order of calls across several objects can be
 * compared. DamageTaker keeps a sum instead.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace test {

/// A component that writes down every call it gets, as "label:call".
class Recorder : public platform::Component {
public:
    std::string label = "R";
    // Turn off to keep one entry per frame out of the list; the other calls are still noted.
    bool recordUpdates = true;
    float damage = 0;
    platform::Ref<platform::SceneObject> other;
    platform::Ref<Recorder> peer;
    std::vector<platform::Ref<Recorder>> peers;

    static std::vector<std::string>& events();
    static void registerType();
    static void describe(platform::TypeInfo<Recorder>& t);

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override {
        if (recordUpdates) {
            note("update");
        }
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void Ping() { note("Ping"); }
    // The sum keeps the fraction but the note drops it: 2.7 adds 2.7 and writes "ApplyDamage 2".
    void ApplyDamage(float amount) {
        damage += amount;
        note("ApplyDamage " + std::to_string(static_cast<int>(amount)));
    }
    void Say(std::string text) {
        note("Say " + text);
        platform::Log::info("Say " + text);
    }

    // label is read at each call, so a later change does not rename earlier entries.
    void note(const std::string& what) { events().push_back(label + ":" + what); }
};

/// Only takes the damage message, to show a message reaching several receivers.
class DamageTaker : public platform::Component {
public:
    float taken = 0;
    void ApplyDamage(float amount) { taken += amount; }
    static void describe(platform::TypeInfo<DamageTaker>& t) {
        t.field("taken", &DamageTaker::taken).operation("ApplyDamage", &DamageTaker::ApplyDamage);
    }
};

}  // namespace test
