// The option codecs of the animation players: ClipSettings (the `clips` field) and BlendSettings
// (the `blends` field), in the text form a play script's `set` gives them and the JSON form of a
// scene file. A refusal is one short line and leaves the value as it was; what is accepted
// writes back to text that reads to the same value again; a blend's weights are sound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "platform/anim/BlendSettings.h"
#include "platform/anim/ClipSettings.h"
#include "platform/core/JsonText.h"
#include "platform/core/TypeRegistry.h"

namespace {

class NoObjects final : public platform::ValueContext {
public:
    platform::SceneObject* findObject(std::string_view, std::string& error) override {
        error = "no objects here";
        return nullptr;
    }
};

void checkWeights(const platform::BlendSettings& s) {
    std::vector<float> weights;
    for (const platform::AnimationBlend& b : s.blends) {
        for (glm::vec2 p : {glm::vec2(0), glm::vec2(0.5f, -1), glm::vec2(-3, 2)}) {
            b.weights(p, weights);
            float sum = 0;
            for (float w : weights) {
                if (!(w >= 0 && w <= 1.0001f)) {
                    __builtin_trap();
                }
                sum += w;
            }
            if (std::fabs(sum - 1) > 1e-3f) {
                __builtin_trap();
            }
        }
    }
}

template <class Value>
void checkOne(const platform::ValueCodec& codec, const std::string& text,
              const nlohmann::json* json, void (*extra)(const Value&)) {
    NoObjects context;
    Value value;
    const std::string empty = codec.toText(&value);
    std::string error;
    const bool read = json != nullptr ? codec.fromJson(&value, *json, context, error)
                                      : codec.fromText(&value, text, context, error);
    if (!read) {
        fuzz::expectOneLine(error);
        if (codec.toText(&value) != empty) {
            __builtin_trap();  // a refusal changes nothing
        }
        return;
    }
    extra(value);
    const std::string written = codec.toText(&value);
    Value again;
    if (!codec.fromText(&again, written, context, error) || codec.toText(&again) != written) {
        __builtin_trap();
    }
}

void checkClips(const platform::ClipSettings& s) {
    for (const auto& [name, o] : s.entries) {
        if (!(o.speed >= 0) || !std::isfinite(o.speed)) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const platform::ValueCodec& clips = platform::ClipSettings::codec();
    const platform::ValueCodec& blends = platform::BlendSettings::codec();
    checkOne<platform::ClipSettings>(clips, text, nullptr, checkClips);
    checkOne<platform::BlendSettings>(blends, text, nullptr, checkWeights);
    nlohmann::json json;
    std::string error;
    if (platform::JsonText::parse("fuzz.json", text, json, error)) {
        checkOne<platform::ClipSettings>(clips, text, &json, checkClips);
        checkOne<platform::BlendSettings>(blends, text, &json, checkWeights);
    }
    fuzz::forgetLog();
    return 0;
}
