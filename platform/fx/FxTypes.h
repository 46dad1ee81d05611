#pragma once

namespace platform {

/// Registers the effect components and their enumerations. Idempotent.
void registerFxTypes();

}  // namespace platform
