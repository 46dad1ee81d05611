// The WAV loader and the conversion of its samples to the mix format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    std::string error;
    platform::AudioClip clip = platform::AudioClip::decode("fuzz", data, size, error);
    if (!clip && error.empty()) {
        __builtin_trap();
    }
    if (clip && clip.samples()->samples.size() != clip.frames() * platform::kMixChannels) {
        __builtin_trap();
    }
    return 0;
}
