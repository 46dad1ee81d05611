#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace platform {
class AsyncOperation;
class Image;
}  // namespace platform

namespace game {

/// The plain loader: on start it loads the chosen level's scene, "level" followed by the
/// level's place 1 to 5 within its mission, in the background and lets it in as soon as it is
/// ready, with no cut-scene.
class loadingScene : public platform::Component {
public:
    /// The background load; empty until it starts.
    std::shared_ptr<platform::AsyncOperation> async;
    /// Optional: a bar (an image with a fill method) that shows the load's progress.
    platform::Ref<platform::Image> progressBar;

    static void describe(platform::TypeInfo<loadingScene>& t);

    void start() override;

private:
    platform::Task load();
};

}  // namespace game
