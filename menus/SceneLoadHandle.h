#pragma once

#include <memory>
#include <string>

#include "platform/core/SceneManager.h"
#include "platform/core/TypeRegistry.h"

namespace game {

/// A component's hold on a background scene load (platform::AsyncOperation), as a registered
/// field: scripts and tests read it as "none" before the load starts, and then as the scene's
/// name and where the load stands, "level2:held" (prepared or preparing, not let in yet),
/// "level2:allowed", "level2:done" or "level2:failed". Only the game starts loads, so a scene
/// file or a script can only write "none" (null in a file); a copied component starts with none.
class SceneLoadHandle {
public:
    SceneLoadHandle() = default;
    SceneLoadHandle(std::shared_ptr<platform::AsyncOperation> op) : op_(std::move(op)) {}

    platform::AsyncOperation* get() const { return op_.get(); }
    platform::AsyncOperation* operator->() const { return op_.get(); }
    explicit operator bool() const { return op_ != nullptr; }
    void reset() { op_.reset(); }

    /// Started, and neither in nor failed: there is something to let in.
    bool pending() const { return op_ && !op_->isDone() && !op_->failed(); }
    /// "none", or the scene's name and state as above.
    std::string describe() const;

    static const platform::ValueCodec& codec();

private:
    std::shared_ptr<platform::AsyncOperation> op_;
};

}  // namespace game
