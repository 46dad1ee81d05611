/*
 * Converts a colour key to and from text and reads it from JSON, through one shared codec. Both
 * readers gather plain floats first and assign the key last, so a refused value leaves the target
 * unchanged and fills the error string. The codec keeps no state of its own, so every caller can
 * use the same instance.
 */
#include "platform/fx/ColorKey.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

class ColorKeyCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a colour key of 5 numbers [time, r, g, b, a]"; }

    bool fromJson(void* v, const nlohmann::json& j, ValueContext&, std::string& e) const override {
        if (j.is_array() && (j.size() == 4 || j.size() == 5)) {
            // The last 1 is the alpha that stays when the array has four entries: [0.5, 1, 0, 0]
            // becomes time 0.5 and opaque red.
            float n[5] = {0, 1, 1, 1, 1};
            for (std::size_t i = 0; i < j.size(); ++i) {
                // Within a float's range: a larger number would turn infinite.
                if (!JsonText::toFloat(j[i], n[i])) {
                    return fail(e, j);
                }
            }
            *static_cast<ColorKey*>(v) = ColorKey{n[0], {n[1], n[2], n[3], n[4]}};
            return true;
        }
        return fail(e, j);
    }

    std::string toText(const void* v) const override {
        const auto& k = *static_cast<const ColorKey*>(v);
        char buf[160];
        // %g keeps six significant digits, so 0.1234567 is written as 0.123457 and reading the
        // text back can give a slightly different key.
        std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g, %g)", k.time, k.color.x, k.color.y,
                      k.color.z, k.color.w);
        return buf;
    }

    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        std::vector<float> n;
        std::string word;
        // Ends the number gathered so far. An empty word succeeds and adds nothing, so the comma
        // and space in "0.5, 1" act as one separator.
        auto flush = [&]() {
            if (word.empty()) {
                return true;
            }
            float f = 0;
            auto res = std::from_chars(word.data(), word.data() + word.size(), f);
            word.clear();
            // from_chars accepts words such as inf and nan without an error, hence the separate
            // finite test.
            if (res.ec != std::errc() || !std::isfinite(f)) {
                return false;
            }
            n.push_back(f);
            return true;
        };
        for (char c : t) {
            if (c == ' ' || c == ',' || c == '(' || c == ')' || c == '[' || c == ']') {
                if (!flush()) {
                    break;
                }
            } else {
                word.push_back(c);
            }
        }
        if (!flush() || (n.size() != 4 && n.size() != 5)) {
            e = "expects 5 finite numbers (time, r, g, b, a), got \"" +
                Log::printable(t, Log::kMaxQuotedBytes) + "\"";
            return false;
        }
        *static_cast<ColorKey*>(v) =
            ColorKey{n[0], {n[1], n[2], n[3], n.size() == 5 ? n[4] : 1.0f}};
        return true;
    }

    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<ColorKey*>(d) = *static_cast<const ColorKey*>(s);
    }

private:
    bool fail(std::string& e, const nlohmann::json& j) const {
        e = "expects " + describe() + ", got " + JsonText::shown(j);
        return false;
    }
};

}  // namespace

const ValueCodec& ColorKey::codec() {
    static ColorKeyCodec c;
    return c;
}

}  // namespace platform
