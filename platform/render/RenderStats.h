#pragma once

namespace platform {

/// What the last frame drew, for tests, benchmarks and the curious.
struct RenderStats {
    /// Cameras that drew, into the window or into textures.
    int cameras = 0;
    /// Instanced draw calls of the camera passes (the shadow pass counts apart).
    int drawCalls = 0;
    /// Object parts drawn over every camera.
    int instances = 0;
    /// Object parts left out because they were outside a camera's view.
    int culled = 0;
    int shadowDrawCalls = 0;
    int shadowCasters = 0;
    /// Instanced draw calls of particles, and the particles they drew, over every camera.
    int particleDrawCalls = 0;
    int particles = 0;
    /// Interface elements drawn: images, texts and immediate-mode items.
    int uiElements = 0;
    /// Whether the whole window had to be cleared because no camera covered it.
    bool clearedScreen = false;
};

}  // namespace platform
