/*
 * Keeps the list of enabled players and calls them at two points of a frame: afterUpdate moves
 * their time on and writes the nodes, render turns those nodes into joint matrices. Players enter
 * and leave the list from their own onEnable and onDisable. The constructor also adds a hook to
 * scene preparation that walks the new objects and asks the shared library for the sources they
 * name.
 */
#include "platform/anim/AnimationModule.h"

#include <algorithm>
#include <functional>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/AnimationTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

AnimationModule::AnimationModule(Engine& engine) {
    registerAnimationTypes();
    // On the loading thread: read what the scene's players will play, so the frame in which
    // the scene goes live finds it ready. The library is shared and outlives this module.
    engine.scenes().addPrepareHook(
        [content = engine.contentDir()](PreparedScene& scene, std::any&, std::string&) {
            // `animated` is passed down by value, so it covers a player's object and everything
            // below it but not its siblings. Results and errors are dropped: the calls only fill
            // the library's cache, and the player asks again when it loads.
            std::function<void(const SceneObject&, bool)> visit = [&](const SceneObject& o,
                                                                      bool animated) {
                for (const auto& c : o.components()) {
                    if (auto* p = dynamic_cast<const AnimationPlayer*>(c.get())) {
                        animated = true;
                        std::string error;
                        if (AnimationLibrary::validName(p->source)) {
                            AnimationLibrary::instance().get(content, p->source, error);
                        }
                        for (const auto& [name, options] : p->clips.entries) {
                            if (AnimationLibrary::validName(options.source)) {
                                AnimationLibrary::instance().get(content, options.source, error);
                            }
                        }
                    }
                }
                // A second pass over the components, so that a MeshRenderer listed before the
                // player on the same object counts too. Its model may hold a skin that the player
                // will pose.
                if (animated) {
                    for (const auto& c : o.components()) {
                        auto* r = dynamic_cast<const MeshRenderer*>(c.get());
                        if (r != nullptr && AnimationLibrary::validName(r->mesh)) {
                            std::string error;
                            AnimationLibrary::instance().get(content, r->mesh, error);
                        }
                    }
                }
                for (const auto& child : o.children()) {
                    visit(*child, animated);
                }
            };
            for (const auto& root : scene.roots) {
                visit(*root, false);
            }
            return true;
        });
}

// The list does not own the players, so each must be removed before it is destroyed. Adding one
// twice has no effect; a second entry would advance it twice a frame.
void AnimationModule::add(AnimationPlayer& player) {
    if (std::find(players_.begin(), players_.end(), &player) == players_.end()) {
        players_.push_back(&player);
    }
}

void AnimationModule::remove(AnimationPlayer& player) {
    std::erase(players_, &player);
}

void AnimationModule::afterUpdate(Engine& engine) {
    const float dt = engine.time().deltaTime();
    // Players only write nodes: nothing in a step enables or disables one.
    for (std::size_t i = 0; i < players_.size(); ++i) {
        AnimationPlayer* p = players_[i];
        World::guarded(*p, "animation", [&] { p->advance(dt); });
    }
}

void AnimationModule::render(Engine&) {
    for (std::size_t i = 0; i < players_.size(); ++i) {
        AnimationPlayer* p = players_[i];
        World::guarded(*p, "skinning", [&] { p->poseSkins(); });
    }
}

}  // namespace platform
