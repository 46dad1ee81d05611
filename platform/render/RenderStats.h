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
    /// Cameras into textures that kept their last picture this frame (the quality's interval).
    int camerasSkipped = 0;
    /// Parts in the shadow map, drawn this frame or kept from before.
    int shadowCasters = 0;
    /// Whether the kept shadows of what stands still were drawn again this frame.
    int shadowMapsDrawn = 0;
    /// Triangles sent to be drawn, by the camera passes and by the shadow pass (before the
    /// faces turned away are dropped).
    int triangles = 0;
    int shadowTriangles = 0;
    /// Instanced draw calls of particles, and the particles they drew, over every camera.
    int particleDrawCalls = 0;
    int particles = 0;
    /// Interface elements drawn: images, texts and immediate-mode items.
    int uiElements = 0;
    /// Whether the whole window had to be cleared because no camera covered it.
    bool clearedScreen = false;
    /// CPU time the drawing took on the calling thread, in milliseconds (GL calls included;
    /// the driver's own threads are not counted).
    double cpuMilliseconds = 0;
    /// Of that, the time inside the calls that hand the driver its work (draws, uploads, the
    /// interface's draw lists): on a software GL they run the vertex stages there and then.
    double driverMilliseconds = 0;
    /// The rest: the renderer's own work (gathering, culling, sorting, instance data, building
    /// the interface).
    double ownMilliseconds = 0;
};

}  // namespace platform
