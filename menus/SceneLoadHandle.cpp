/*
 * Renders a scene-load handle as text and gives the type registry a codec whose only accepted
 * input is "no load". Reading reports the live operation's state; writing, or copying from another
 * component, can do no more than drop the handle's own reference.
 */
#include "menus/SceneLoadHandle.h"

#include <nlohmann/json.hpp>

namespace game {

std::string SceneLoadHandle::describe() const {
    if (!op_) {
        return "none";
    }
    // The order matters: failure is tested first, and a finished load reads "done" whatever its
    // activation flag says.
    const char* state = op_->failed()            ? "failed"
                        : op_->isDone()          ? "done"
                        : op_->allowActivation() ? "allowed"
                                                 : "held";
    return op_->sceneName() + ":" + state;
}

namespace {

class SceneLoadCodec final : public platform::ValueCodec {
public:
    std::string describe() const override {
        return "no value (null): a scene load is started by the game, never set";
    }

    bool fromJson(void* v, const nlohmann::json& j, platform::ValueContext&,
                  std::string& e) const override {
        // A refused value returns before reset(), so a handle in use keeps its load.
        if (!j.is_null()) {
            e = "expects " + describe() + ", got " + j.dump();
            return false;
        }
        static_cast<SceneLoadHandle*>(v)->reset();
        return true;
    }

    std::string toText(const void* v) const override {
        return static_cast<const SceneLoadHandle*>(v)->describe();
    }

    bool fromText(void* v, std::string_view t, platform::ValueContext&,
                  std::string& e) const override {
        // Accepts the "none" that toText() gives for an empty handle, so that state survives a
        // round trip.
        if (t != "none" && t != "null") {
            e = "expects none: a scene load is started by the game, never set";
            return false;
        }
        static_cast<SceneLoadHandle*>(v)->reset();
        return true;
    }

    void copy(void* d, const void*, const platform::Remap*) const override {
        // A copy of a loader starts a load of its own; two owners of one switch would fight.
        static_cast<SceneLoadHandle*>(d)->reset();
    }
};

}  // namespace

const platform::ValueCodec& SceneLoadHandle::codec() {
    static SceneLoadCodec c;
    return c;
}

}  // namespace game
