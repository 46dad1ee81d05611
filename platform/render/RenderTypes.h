#pragma once

namespace platform {

/// Registers the drawing components with the type table so scene files can use them:
/// "Camera", "MeshRenderer", "Light", "RenderSettings", and the enumerations "CameraClear" and
/// "FogMode". They hold data only, so headless runs load and run them with no GL at all; the
/// RenderModule draws them in window mode. Safe to call more than once.
void registerRenderTypes();

}  // namespace platform
