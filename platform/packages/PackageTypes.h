#pragma once

namespace platform {

/// Registers the ready-made packages' components (motorbike, cars and their AI driver, the
/// aircraft kit, joysticks, minimap) and their enumerations
/// with the type table, so scene files can use them. Safe to call more than once.
void registerPackageTypes();

}  // namespace platform
