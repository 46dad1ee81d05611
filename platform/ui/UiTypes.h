#pragma once

namespace platform {

/// Registers the interface components (Canvas, RectPlacement, Text, Image, Button) and their
/// enumerations with the type table, so scene files can use them. Safe to call more than once.
void registerUiTypes();

}  // namespace platform
