/*
 * Adds AudioSource to the type registry once per process, even when several threads call together.
 */
#include "platform/audio/AudioTypes.h"

#include <mutex>

#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

void registerAudioTypes() {
    static std::once_flag once;
    std::call_once(once, [] { TypeRegistry::instance().add<AudioSource>("AudioSource"); });
}

}  // namespace platform
