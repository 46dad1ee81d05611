#pragma once

namespace game {

/// Registers the services' components (analytics manager and listener, log settings, ad-side
/// helpers, the singleton bases in use), their fields, static values and operations with the
/// engine's type table. Safe to call more than once.
void registerServiceTypes();

}  // namespace game
