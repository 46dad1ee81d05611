#pragma once

namespace platform {

/// Registers the sound components (AudioSource) with the type table. Safe to call more than
/// once and from several places.
void registerAudioTypes();

}  // namespace platform
