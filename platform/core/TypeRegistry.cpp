/*
 * Converts values between JSON, text and untyped storage, and keeps the table of registered types.
 * Each codec casts its void pointer to one fixed C++ type, so callers must pair a codec with
 * storage of that type; failure is a false return with the reason in an error string. The
 * functions in detail hand out codecs that live in static storage, so a list codec can hold a
 * reference to its element codec. Reference and enum codecs consult the registry when used, not
 * when made. Registration takes the registry lock exclusively and lookups share it, and
 * TypeDesc::allFields fixes its list on first use, so fields must be registered before that.
 */
#include "platform/core/TypeRegistry.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Component.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

using nlohmann::json;

namespace {

std::string shown(const json& j) {
    return JsonText::shown(j);
}

// Scalars show their value in the message, while a list shows just its size and an object just its
// kind, so a large value does not flood the error text.
std::string jsonKind(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool " + shown(j);
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer " + shown(j);
        case json::value_t::number_float:
            return "a number " + shown(j);
        case json::value_t::string:
            return "a string " + shown(j);
        case json::value_t::array:
            return j.empty() ? "an empty list" : "a list of " + std::to_string(j.size()) + " items";
        case json::value_t::object:
            return "an object";
        default:
            return shown(j);
    }
}

// Returns false in every case so that a codec can set the error and fail in one return statement.
// A two-item list given to an int field reads "expects an int, got a list of 2 items".
bool expected(std::string& error, const std::string& what, const json& got) {
    error = "expects " + what + ", got " + jsonKind(got);
    return false;
}

std::string formatFloat(double v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // such as "0.5" or "2", whatever the locale. That form needs at most 24 characters, so it fits
    // in buf and res.ec is not checked.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    // The cast matters because isspace is undefined for negative values, which bytes of non-ASCII
    // text can be where char is signed. The b > a test in the second loop stops it on text that is
    // all spaces, which gives an empty string.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

std::string forMessage(std::string_view text) {
    return Log::printable(text, Log::kMaxQuotedBytes);
}

// Reads one number that must fill the whole text apart from surrounding spaces. N picks the rules:
// as an int "12" passes and "12.5" fails, as a float both pass.
template <class N>
bool parseNumber(std::string_view text, N& out) {
    std::string t = trimmed(text);
    if (t.empty()) {
        return false;
    }
    const char* begin = t.data();
    // from_chars takes a leading minus but not a plus, so the plus is stepped over here. A lone
    // "+" then leaves nothing to read and fails.
    if (*begin == '+') {
        ++begin;
    }
    auto res = std::from_chars(begin, t.data() + t.size(), out);
    if constexpr (std::is_floating_point_v<N>) {
        // "inf" and "nan" read as numbers, but no field or argument means them.
        if (!std::isfinite(out)) {
            return false;
        }
    }
    // The errc test catches text with no number and values outside N's range. The pointer test
    // catches leftovers: for "12abc" reading stops at 'a', short of the end.
    return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

// Splits "1 2 3", "1, 2, 3" or "(1, 2, 3)" into numbers.
bool parseFloats(std::string_view text, std::vector<float>& out) {
    std::string t;
    // Separators and brackets all become spaces, so the stream below splits on them. Brackets are
    // not matched up, and repeated commas count as one gap.
    for (char c : text) {
        t.push_back(c == ',' || c == '(' || c == ')' || c == '[' || c == ']' ? ' ' : c);
    }
    std::istringstream in(t);
    std::string word;
    while (in >> word) {
        float f;
        if (!parseNumber(word, f)) {
            return false;
        }
        out.push_back(f);
    }
    // Blank text also gets here, with nothing added to out, so callers check how many numbers they
    // got.
    return true;
}

// Reads and writes an int field. JSON must hold an integer: 5 is taken, but 5.0 is stored by the
// parser as a float and refused.
class IntCodec final : public ValueCodec {
public:
    std::string describe() const override { return "an int"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            auto n = j.get<std::int64_t>();
            // An unsigned value is compared as unsigned, because the signed read above may have
            // wrapped: 18446744073709551615 would arrive in n as -1 and pass the range test below.
            if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(INT32_MAX)) {
                return expected(e, "an int", j);
            }
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                *static_cast<int*>(v) = static_cast<int>(n);
                return true;
            }
        }
        return expected(e, "an int", j);
    }
    std::string toText(const void* v) const override {
        return std::to_string(*static_cast<const int*>(v));
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        if (parseNumber(t, *static_cast<int*>(v))) {
            return true;
        }
        e = "expects an int, got \"" + forMessage(t) + "\"";
        return false;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<int*>(d) = *static_cast<const int*>(s);
    }
};

// Works like IntCodec but with nothing to narrow, so the one range problem left is an unsigned
// JSON value too big for the signed type.
class Int64Codec final : public ValueCodec {
public:
    std::string describe() const override { return "a 64-bit int"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        // An unsigned number past the signed range would wrap round to a negative one.
        if (j.is_number_integer() &&
            !(j.is_number_unsigned() &&
              j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
            *static_cast<std::int64_t*>(v) = j.get<std::int64_t>();
            return true;
        }
        return expected(e, describe(), j);
    }
    std::string toText(const void* v) const override {
        return std::to_string(*static_cast<const std::int64_t*>(v));
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        if (parseNumber(t, *static_cast<std::int64_t*>(v))) {
            return true;
        }
        e = "expects a 64-bit int, got \"" + forMessage(t) + "\"";
        return false;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<std::int64_t*>(d) = *static_cast<const std::int64_t*>(s);
    }
};

// One body serves float and double, with F setting the range and the label setting the wording.
// JSON integers are accepted too, since is_number covers them.
template <class F>
class FloatCodec final : public ValueCodec {
public:
    explicit FloatCodec(const char* label) : label_(label) {}
    std::string describe() const override { return label_; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_number()) {
            const double d = j.get<double>();
            // The range is tested on the double, before narrowing, because converting a value that
            // F cannot hold is undefined. For float, 1e39 is above the limit of about 3.4e38 and
            // gets its own message, as it is a number and only its size is at fault.
            if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<F>::max()) {
                *static_cast<F*>(v) = static_cast<F>(d);
                return true;
            }
            e = std::string("expects ") + label_ + ", got " + shown(j) + ", beyond its range";
            return false;
        }
        return expected(e, label_, j);
    }
    std::string toText(const void* v) const override {
        return formatFloat(*static_cast<const F*>(v));
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        if (parseNumber(t, *static_cast<F*>(v))) {
            return true;
        }
        e = std::string("expects ") + label_ + " (a finite number), got \"" + forMessage(t) + "\"";
        return false;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<F*>(d) = *static_cast<const F*>(s);
    }

private:
    // Kept as a bare pointer, so the text must outlive the codec. The instances below pass string
    // literals.
    const char* label_;
};

// JSON must hold a real true or false, while text may also be "1" or "0". Text is trimmed first
// and case counts, so "True" is refused.
class BoolCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a bool"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_boolean()) {
            *static_cast<bool*>(v) = j.get<bool>();
            return true;
        }
        return expected(e, "a bool", j);
    }
    std::string toText(const void* v) const override {
        return *static_cast<const bool*>(v) ? "true" : "false";
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        std::string s = trimmed(t);
        if (s == "true" || s == "1") {
            *static_cast<bool*>(v) = true;
            return true;
        }
        if (s == "false" || s == "0") {
            *static_cast<bool*>(v) = false;
            return true;
        }
        e = "expects a bool (true or false), got \"" + forMessage(s) + "\"";
        return false;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<bool*>(d) = *static_cast<const bool*>(s);
    }
};

class StringCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a string"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_string()) {
            *static_cast<std::string*>(v) = j.get<std::string>();
            return true;
        }
        return expected(e, "a string", j);
    }
    std::string toText(const void* v) const override { return *static_cast<const std::string*>(v); }
    // The text is stored as given, without the trimming other codecs do, so leading and trailing
    // spaces are kept. No text is refused, which is why the error parameter is unused.
    bool fromText(void* v, std::string_view t, ValueContext&, std::string&) const override {
        *static_cast<std::string*>(v) = std::string(t);
        return true;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<std::string*>(d) = *static_cast<const std::string*>(s);
    }
};

// Handles glm vectors of N floats. The length must match exactly: a list of two or four numbers
// does not fit a vec3.
template <int N>
class VecCodec final : public ValueCodec {
public:
    using V = glm::vec<N, float, glm::defaultp>;
    std::string describe() const override { return "a list of " + std::to_string(N) + " numbers"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        // Components are gathered in a local and stored once all N have converted, so a bad third
        // item leaves the target with its old value and not a mix.
        V out;
        if (j.is_array() && j.size() == N) {
            for (int i = 0; i < N; ++i) {
                if (!JsonText::toFloat(j[i], out[i])) {
                    return expected(e, describe() + " (each within a float's range)", j);
                }
            }
            *static_cast<V*>(v) = out;
            return true;
        }
        return expected(e, describe(), j);
    }
    // Writes the "(1, 2, 3)" form, which parseFloats accepts, so the result can be given back to
    // fromText.
    std::string toText(const void* v) const override {
        const V& x = *static_cast<const V*>(v);
        std::string s = "(";
        for (int i = 0; i < N; ++i) {
            s += (i ? ", " : "") + formatFloat(x[i]);
        }
        return s + ")";
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        std::vector<float> f;
        if (!parseFloats(t, f) || f.size() != N) {
            e = "expects " + std::to_string(N) + " numbers, got \"" + forMessage(t) + "\"";
            return false;
        }
        V out;
        for (int i = 0; i < N; ++i) {
            out[i] = f[i];
        }
        *static_cast<V*>(v) = out;
        return true;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<V*>(d) = *static_cast<const V*>(s);
    }
};

// The count of numbers decides their meaning: three are angles, and anything else is read as a
// quaternion. Callers must therefore check for three or four first, since f[3] is read unchecked.
glm::quat quatFromNumbers(const std::vector<float>& f) {
    if (f.size() == 3) {
        // Euler degrees, as the scene files write rotations: roll about Z, pitch about X, yaw
        // about Y, applied in that order.
        glm::vec3 r = glm::radians(glm::vec3(f[0], f[1], f[2]));
        // Each angle becomes a turn about its own axis. For (0, 90, 0), qx and qz are the
        // identity, so the product below is a plain 90 degree turn about Y.
        glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
        glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
        glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        return qy * qx * qz;
    }
    // By default glm's constructor takes w first, while the input order is x, y, z, w, hence f[3]
    // in front. Normalizing allows input of another length: (0, 0, 0, 2) becomes (0, 0, 0, 1).
    return glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
}

class QuatCodec final : public ValueCodec {
public:
    std::string describe() const override {
        return "a rotation (3 Euler angles in degrees or a quaternion x, y, z, w)";
    }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            std::vector<float> f;
            for (const auto& x : j) {
                float number = 0;
                if (!JsonText::toFloat(x, number)) {
                    return expected(e, describe() + " (each within a float's range)", j);
                }
                f.push_back(number);
            }
            *static_cast<glm::quat*>(v) = quatFromNumbers(f);
            return true;
        }
        return expected(e, describe(), j);
    }
    // Writes four numbers even if the value was set from three angles, so fromText reads the text
    // back as a quaternion and not as degrees.
    std::string toText(const void* v) const override {
        const glm::quat& q = *static_cast<const glm::quat*>(v);
        return "(" + formatFloat(q.x) + ", " + formatFloat(q.y) + ", " + formatFloat(q.z) + ", " +
               formatFloat(q.w) + ")";
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        std::vector<float> f;
        if (!parseFloats(t, f) || (f.size() != 3 && f.size() != 4)) {
            e = describe() + " was expected, got \"" + forMessage(t) + "\"";
            return false;
        }
        *static_cast<glm::quat*>(v) = quatFromNumbers(f);
        return true;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<glm::quat*>(d) = *static_cast<const glm::quat*>(s);
    }
};

// Stores a Handle to an object, a node or a component, named in JSON and text by the path of the
// object that owns it. target_ says which kind of handle the storage holds, and both resolve and
// toText depend on it.
class RefCodec final : public ValueCodec {
public:
    // componentType is a function and not a TypeDesc, so the type is looked up on use and not
    // while the codec is being built. It may be null for object and node targets, which then use
    // the label; a component target must have one, because resolve calls it without a check.
    RefCodec(detail::RefTarget target, const TypeDesc* (*componentType)(), const char* label)
        : target_(target), componentType_(componentType), label_(label ? label : "") {}

    std::string targetName() const { return componentType_ ? componentType_()->name() : label_; }
    std::string describe() const override { return "a reference to a " + targetName(); }

    // Turns the object found by path into the handle this field stores. The wanted type matters
    // for component targets alone; object and node targets ignore it. The caller must pass a
    // non-null object.
    bool resolve(Handle& out, SceneObject* object, const std::string& path, const TypeDesc* wanted,
                 std::string& e) const {
        switch (target_) {
            case detail::RefTarget::Object:
                out = object->handle();
                return true;
            case detail::RefTarget::Node:
                out = object->node().handle();
                return true;
            case detail::RefTarget::Component: {
                const TypeDesc* type = componentType_();
                if (wanted != nullptr) {
                    // The named type may be the field's own type or one derived from it. A base or
                    // unrelated type is refused, since its handle would later be used as the
                    // field's type.
                    if (!wanted->isA(*type)) {
                        e = "expects a reference to a " + type->name() + ", but " + wanted->name() +
                            " is not one";
                        return false;
                    }
                    type = wanted;
                }
                Component* c = object->getComponent(*type);
                if (c == nullptr) {
                    e = "expects a reference to a " + type->name() + ", but \"" + path +
                        "\" has no " + type->name();
                    return false;
                }
                out = c->handle();
                return true;
            }
        }
        return false;
    }

    // Accepts null, which clears the handle, or an object with "ref" and an optional "component"
    // that picks a more exact type. The shape and the type name are checked before the path is
    // looked up, and out is written in resolve only on success.
    bool fromJson(void* v, const json& j, ValueContext& ctx, std::string& e) const override {
        Handle& out = *static_cast<Handle*>(v);
        if (j.is_null()) {
            out = {};
            return true;
        }
        // The contains test has to come first: j is const, so operator[] cannot add a missing key
        // and must not be asked for one.
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
            return expected(e, describe() + " ({\"ref\": \"path\"} or null)", j);
        }
        // Extra keys are an error and not ignored, so a misspelt "component" is reported and does
        // not quietly fall back to the field's own type.
        for (const auto& [key, value] : j.items()) {
            if (key != "ref" && key != "component") {
                e = "reference has an unknown key \"" + key + "\" (allowed: ref, component)";
                return false;
            }
        }
        const TypeDesc* wanted = nullptr;
        if (j.contains("component")) {
            if (!j["component"].is_string()) {
                return expected(e, "a component type name in \"component\"", j["component"]);
            }
            std::string typeName = j["component"].get<std::string>();
            wanted = TypeRegistry::instance().find(typeName);
            if (wanted == nullptr || !wanted->isComponent()) {
                e = "reference names an unknown component type \"" + typeName + "\"";
                return false;
            }
        }
        std::string path = j["ref"].get<std::string>();
        std::string findError;
        SceneObject* object = ctx.findObject(path, findError);
        if (object == nullptr) {
            // The context may give its own reason for failing; the general wording is used when it
            // leaves findError empty.
            e = findError.empty() ? "reference to a missing object \"" + forMessage(path) + "\""
                                  : findError;
            return false;
        }
        return resolve(out, object, path, wanted, e);
    }
    // A handle that no longer resolves is written as "null", the same as an empty one. For
    // components the text is just the owner's path, so fromText finds the component again by the
    // field's type.
    std::string toText(const void* v) const override {
        Handle h = *static_cast<const Handle*>(v);
        Object* o = HandleTable::instance().resolve(h);
        if (o == nullptr) {
            return "null";
        }
        // These casts have no runtime check. They hold because resolve stored a handle of the kind
        // target_ names, so the two switches must stay in step.
        switch (target_) {
            case detail::RefTarget::Object:
                return static_cast<SceneObject*>(o)->path();
            case detail::RefTarget::Node:
                return static_cast<Node*>(o)->object().path();
            case detail::RefTarget::Component:
                return static_cast<Component*>(o)->object().path();
        }
        return "null";
    }
    bool fromText(void* v, std::string_view t, ValueContext& ctx, std::string& e) const override {
        std::string path = trimmed(t);
        Handle& out = *static_cast<Handle*>(v);
        // Both "null" and blank text clear the reference, so the path lookup below never sees an
        // empty path.
        if (path == "null" || path.empty()) {
            out = {};
            return true;
        }
        std::string findError;
        SceneObject* object = ctx.findObject(path, findError);
        if (object == nullptr) {
            e = findError.empty() ? "no object \"" + forMessage(path) + "\"" : findError;
            return false;
        }
        return resolve(out, object, path, nullptr, e);
    }
    // With a Remap the handle goes through its map, so a copied reference can end up on a
    // different target than its source. Without one, both refer to the same target.
    void copy(void* d, const void* s, const Remap* remap) const override {
        Handle h = *static_cast<const Handle*>(s);
        *static_cast<Handle*>(d) = remap ? remap->map(h) : h;
    }

private:
    detail::RefTarget target_;
    const TypeDesc* (*componentType_)();
    std::string label_;
};

// Reads and writes enum storage as a plain int, so the enum must have the size and representation
// of int. In JSON and text a value may be given by name or by number, but it must be one the
// registry lists.
class EnumCodec final : public ValueCodec {
public:
    explicit EnumCodec(std::type_index type) : type_(type) {}
    // Looked up on each use, so the codec can be made before its enum is registered. Until then
    // this is null: no name or number is accepted, and toText writes the bare number.
    const TypeRegistry::EnumInfo* info() const { return TypeRegistry::instance().findEnum(type_); }
    std::string describe() const override {
        const auto* i = info();
        if (i == nullptr) {
            return "an enumeration value";
        }
        std::string s = "one of";
        for (std::size_t k = 0; k < i->values.size(); ++k) {
            s += (k ? ", " : " ") + i->values[k].first;
        }
        return s;
    }
    bool byName(std::string_view name, int& out) const {
        if (const auto* i = info()) {
            for (const auto& [n, v] : i->values) {
                if (n == name) {
                    out = v;
                    return true;
                }
            }
        }
        return false;
    }
    bool known(int value) const {
        if (const auto* i = info()) {
            for (const auto& [n, v] : i->values) {
                if (v == value) {
                    return true;
                }
            }
        }
        return false;
    }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        int value = 0;
        if (j.is_string() && byName(j.get<std::string>(), value)) {
            *static_cast<int*>(v) = value;
            return true;
        }
        // Read wide first: a narrowing read would wrap 4294967297 round to 1.
        if (j.is_number_integer() &&
            !(j.is_number_unsigned() && j.get<std::uint64_t>() > INT32_MAX)) {
            const std::int64_t wide = j.get<std::int64_t>();
            if (wide >= INT32_MIN && wide <= INT32_MAX && known(static_cast<int>(wide))) {
                *static_cast<int*>(v) = static_cast<int>(wide);
                return true;
            }
        }
        return expected(e, describe(), j);
    }
    // If two names share a value, the one listed first is written. A value with no name comes out
    // as its number.
    std::string toText(const void* v) const override {
        int value = *static_cast<const int*>(v);
        if (const auto* i = info()) {
            for (const auto& [n, x] : i->values) {
                if (x == value) {
                    return n;
                }
            }
        }
        return std::to_string(value);
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        std::string s = trimmed(t);
        int value = 0;
        // Names are tried before numbers, and a number has to be a listed value. With values 0 and
        // 1 registered, "1" is accepted and "7" is refused.
        if (byName(s, value) || (parseNumber(s, value) && known(value))) {
            *static_cast<int*>(v) = value;
            return true;
        }
        e = "expects " + describe() + ", got \"" + forMessage(s) + "\"";
        return false;
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<int*>(d) = *static_cast<const int*>(s);
    }

private:
    std::type_index type_;
};

// Handles a list through an element codec and a set of VectorOps functions, which size the list
// and give the address of each item, so the item type need not be known here. Elements can be
// lists themselves.
class VectorCodec final : public ValueCodec {
public:
    VectorCodec(const ValueCodec& element, detail::VectorOps ops) : element_(element), ops_(ops) {}
    std::string describe() const override {
        std::string inner = element_.describe();
        // "a float" -> "a list of floats"; good enough for messages.
        if (inner.rfind("a ", 0) == 0) {
            // Dropping the article turns "a float" into "a list of float values". Descriptions
            // with another opening, such as "one of", are used whole.
            inner = inner.substr(2);
        } else if (inner.rfind("an ", 0) == 0) {
            inner = inner.substr(3);
        }
        return "a list of " + inner + " values";
    }
    bool fromJson(void* v, const json& j, ValueContext& ctx, std::string& e) const override {
        if (!j.is_array()) {
            return expected(e, describe(), j);
        }
        // The list is sized before the loop because the element codec writes straight into the
        // slot that ops_.at returns. An empty JSON list resizes to zero and skips the loop.
        ops_.resize(v, j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string inner;
            if (!element_.fromJson(ops_.at(v, i), j[i], ctx, inner)) {
                // Puts the index, counted from 0, before the element's own message, as in "item 2
                // expects an int, got null". Nested lists add one prefix per level.
                e = "item " + std::to_string(i) + " " + inner;
                return false;
            }
        }
        return true;
    }
    std::string toText(const void* v) const override {
        std::string s = "[";
        for (std::size_t i = 0, n = ops_.size(v); i < n; ++i) {
            s += (i ? ", " : "") + element_.toText(ops_.atConst(v, i));
        }
        return s + "]";
    }
    bool fromText(void*, std::string_view, ValueContext&, std::string& e) const override {
        e = "lists cannot be set from a script line";
        return false;
    }
    // The target is resized first, so its old length does not matter. Items are copied through the
    // element codec and not as raw memory, so strings are copied properly and references go
    // through the remap.
    void copy(void* d, const void* s, const Remap* remap) const override {
        std::size_t n = ops_.size(s);
        ops_.resize(d, n);
        for (std::size_t i = 0; i < n; ++i) {
            element_.copy(ops_.at(d, i), ops_.atConst(s, i), remap);
        }
    }

private:
    // Held by reference, so the element codec must live at least as long as this one. The codecs
    // handed out below have static storage and meet that.
    const ValueCodec& element_;
    detail::VectorOps ops_;
};

}  // namespace

namespace detail {

// Each specialization keeps one codec in a function-local static, which the language builds once,
// even with several threads, on the first call. Building on demand means registration code in
// other files does not depend on the order in which statics start up.
template <>
const ValueCodec& BasicCodec<int>::get() {
    static IntCodec c;
    return c;
}
template <>
const ValueCodec& BasicCodec<std::int64_t>::get() {
    static Int64Codec c;
    return c;
}
template <>
const ValueCodec& BasicCodec<float>::get() {
    static FloatCodec<float> c("a float");
    return c;
}
template <>
const ValueCodec& BasicCodec<double>::get() {
    static FloatCodec<double> c("a number");
    return c;
}
template <>
const ValueCodec& BasicCodec<bool>::get() {
    static BoolCodec c;
    return c;
}
template <>
const ValueCodec& BasicCodec<std::string>::get() {
    static StringCodec c;
    return c;
}
template <>
const ValueCodec& BasicCodec<glm::vec2>::get() {
    static VecCodec<2> c;
    return c;
}
template <>
const ValueCodec& BasicCodec<glm::vec3>::get() {
    static VecCodec<3> c;
    return c;
}
template <>
const ValueCodec& BasicCodec<glm::vec4>::get() {
    static VecCodec<4> c;
    return c;
}
template <>
const ValueCodec& BasicCodec<glm::quat>::get() {
    static QuatCodec c;
    return c;
}

const ValueCodec& makeRefCodec(RefTarget target, const TypeDesc* (*componentType)(),
                               const char* label) {
    static std::mutex mutex;
    // A deque keeps its elements in place when it grows at the end. A vector would move them and
    // break the references already handed out.
    static std::deque<RefCodec> codecs;
    std::lock_guard lock(mutex);
    if (target == RefTarget::Object) {
        static RefCodec object(RefTarget::Object, nullptr, "SceneObject");
        return object;
    }
    if (target == RefTarget::Node) {
        static RefCodec node(RefTarget::Node, nullptr, "Node");
        return node;
    }
    // Component codecs are not shared: each call adds one that stays until the program ends.
    // Object and node references need no type, so one codec of each kind serves them all.
    return codecs.emplace_back(target, componentType, label);
}

// Keeps one codec per enum type. It is made on the first request and never removed, so the
// returned reference stays good after the lock is released.
const ValueCodec& enumCodec(std::type_index type) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::unique_ptr<EnumCodec>> codecs;
    std::lock_guard lock(mutex);
    auto& slot = codecs[type];
    if (!slot) {
        slot = std::make_unique<EnumCodec>(type);
    }
    return *slot;
}

// Adds a new codec on each call, in a deque so that earlier references stay valid. A list of lists
// is built from the inside out, passing the inner list's codec as the element.
const ValueCodec& makeVectorCodec(const ValueCodec& element, VectorOps ops) {
    static std::mutex mutex;
    static std::deque<VectorCodec> codecs;
    std::lock_guard lock(mutex);
    return codecs.emplace_back(element, ops);
}

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    // With a null buffer, __cxa_demangle allocates its result with malloc, so it must be released
    // with free and not delete. On failure it returns null, which free accepts, and the raw name
    // is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Keep the last part of a qualified name: "game::GameSetup" -> "GameSetup".
    std::size_t colon = name.rfind("::");
    // Template names are kept whole, because the last "::" may lie inside the arguments: cutting
    // "Box<game::Item>" there would leave "Item>".
    if (colon != std::string::npos && name.find('<') == std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

}  // namespace detail

// The answer for a context that offers no templates: null for any name, with the name quoted in
// the error.
std::shared_ptr<const Template> ValueContext::findTemplate(std::string_view name,
                                                           std::string& error) {
    error = "no templates can be used here (asked for \"" + std::string(name) + "\")";
    return nullptr;
}

// Converts a script argument to the kind an operation wants, or explains why it cannot. Each case
// returns as soon as a conversion fits; one that runs out of options breaks to the shared error
// below. On failure out is left untouched.
bool convertArg(const Arg& in, ArgKind want, Arg& out, std::string& error) {
    switch (want) {
        // Whatever was passed is dropped, so giving a value where none is wanted is not an error
        // here.
        case ArgKind::None:
            out = std::monostate{};
            return true;
        case ArgKind::Int:
            if (auto* i = std::get_if<int>(&in)) {
                out = *i;
                return true;
            }
            // A float passes as an int only if it is whole: 3.0 gives 3 and 3.5 is refused. The
            // upper bound is exclusive because 2147483647 has no exact float, and the nearest,
            // 2147483648, is too big for an int. NaN fails the first comparison and infinity the
            // bounds.
            if (auto* f = std::get_if<float>(&in);
                f && std::floor(*f) == *f && *f >= -2147483648.0f && *f < 2147483648.0f) {
                out = static_cast<int>(*f);
                return true;
            }
            if (auto* s = std::get_if<std::string>(&in)) {
                int v;
                if (parseNumber(*s, v)) {
                    out = v;
                    return true;
                }
            }
            break;
        case ArgKind::Float:
            // A NaN or infinite float matches no branch of this case and ends in the error.
            // Strings get the same check inside parseNumber.
            if (auto* f = std::get_if<float>(&in); f && std::isfinite(*f)) {
                out = *f;
                return true;
            }
            if (auto* i = std::get_if<int>(&in)) {
                // Floats hold whole numbers exactly only up to 16777216, so a larger int may be
                // rounded: 16777217 becomes 16777216.
                out = static_cast<float>(*i);
                return true;
            }
            if (auto* s = std::get_if<std::string>(&in)) {
                float v;
                if (parseNumber(*s, v)) {
                    out = v;
                    return true;
                }
            }
            break;
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&in)) {
                out = *b;
                return true;
            }
            if (auto* s = std::get_if<std::string>(&in)) {
                // Stricter than BoolCodec: no trimming, and neither "1" nor "0" is accepted. Ints
                // are not taken as bools either.
                if (*s == "true" || *s == "false") {
                    out = *s == "true";
                    return true;
                }
            }
            break;
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&in)) {
                out = *s;
                return true;
            }
            if (auto* i = std::get_if<int>(&in)) {
                out = std::to_string(*i);
                return true;
            }
            if (auto* f = std::get_if<float>(&in)) {
                out = formatFloat(*f);
                return true;
            }
            break;
        case ArgKind::Object:
            if (auto* r = std::get_if<Ref<SceneObject>>(&in)) {
                out = *r;
                return true;
            }
            // No value at all is a valid object argument and becomes an empty reference.
            if (std::holds_alternative<std::monostate>(in)) {
                out = Ref<SceneObject>();
                return true;
            }
            break;
    }
    std::string got = std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return "nothing";
            } else if constexpr (std::is_same_v<V, int>) {
                return "the int " + std::to_string(v);
            } else if constexpr (std::is_same_v<V, float>) {
                return "the number " + formatFloat(v);
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return "\"" + forMessage(v) + "\"";
            } else {
                return "an object";
            }
        },
        in);
    error = std::string("expects ") + describe(want) + ", got " + got;
    return false;
}

// The phrases are worded to follow "expects " in convertArg's message.
const char* describe(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

// Walks up the chain of bases and compares addresses, so a type counts as its own kind. This works
// because the registry holds one TypeDesc per type.
bool TypeDesc::isA(const TypeDesc& other) const {
    for (const TypeDesc* t = this; t != nullptr; t = t->base_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

// Returns null for a type without a factory. Otherwise the new component is bound to this
// description before the caller sees it; the factory must not return null, as its result is used
// at once.
std::unique_ptr<Component> TypeDesc::create() const {
    if (factory_ == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Component> c = factory_();
    c->bindType(*this);
    return c;
}

// Searches this type before its bases, so a derived field hides a base field of the same name. The
// two lookups below follow the same rule.
const FieldDesc* TypeDesc::findField(std::string_view name) const {
    for (const TypeDesc* t = this; t != nullptr; t = t->base_) {
        for (const FieldDesc& f : t->fields_) {
            if (f.name == name) {
                return &f;
            }
        }
    }
    return nullptr;
}

const FieldDesc* TypeDesc::findStatic(std::string_view name) const {
    for (const TypeDesc* t = this; t != nullptr; t = t->base_) {
        for (const FieldDesc& f : t->statics_) {
            if (f.name == name) {
                return &f;
            }
        }
    }
    return nullptr;
}

const OperationDesc* TypeDesc::findOperation(std::string_view name) const {
    for (const TypeDesc* t = this; t != nullptr; t = t->base_) {
        for (const OperationDesc& op : t->operations_) {
            if (op.name == name) {
                return &op;
            }
        }
    }
    return nullptr;
}

const std::vector<const FieldDesc*>& TypeDesc::allFields() const {
    // Types are complete once registration is over; copying objects asks this often.
    std::call_once(allFieldsOnce_, [this] {
        std::vector<const TypeDesc*> chain;
        for (const TypeDesc* t = this; t != nullptr; t = t->base_) {
            chain.push_back(t);
        }
        // The chain was gathered from derived to base, so walking it backwards lists the fields of
        // the topmost base first. The list is built once per type, so a field added after the
        // first call would not appear in it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            for (const FieldDesc& f : (*it)->fields_) {
                allFields_.push_back(&f);
            }
        }
    });
    return allFields_;
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry* registry = new TypeRegistry();  // outlives every static that uses it
    return *registry;
}

// Finds or creates the description of a type under the exclusive lock. The fresh flag is true only
// for the call that created it, which tells the caller whether the type was already known.
TypeDesc& TypeRegistry::entry(std::type_index type, std::string name, bool named, bool& fresh) {
    std::unique_lock lock(mutex_);
    auto it = byType_.find(type);
    if (it != byType_.end()) {
        TypeDesc& desc = *it->second;
        // A type may be entered first under a made-up name and given its registered one later.
        // Once named_ is set, names passed by later calls are ignored.
        if (named && !desc.named_) {
            byName_.erase(desc.name_);
            desc.name_ = name;
            desc.named_ = true;
            byName_[name] = &desc;
        }
        fresh = false;
        return desc;
    }
    // Descriptions are held by pointer, so growing types_ does not move them and references given
    // out earlier stay valid.
    types_.push_back(std::unique_ptr<TypeDesc>(new TypeDesc(type)));
    TypeDesc& desc = *types_.back();
    desc.name_ = name;
    desc.named_ = named;
    byType_[type] = &desc;
    // A made-up name never hides a registered one.
    if (named || !byName_.contains(name)) {
        byName_[name] = &desc;
    }
    fresh = true;
    return desc;
}

// Returns null for an unknown name. The shared lock lets lookups run side by side and makes them
// wait only while a type is being entered.
const TypeDesc* TypeRegistry::find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// Copies the pointers under the lock, in the order the types were entered, so the caller can go
// through them without holding it.
std::vector<const TypeDesc*> TypeRegistry::types() const {
    std::shared_lock lock(mutex_);
    std::vector<const TypeDesc*> out;
    out.reserve(types_.size());
    for (const auto& t : types_) {
        out.push_back(t.get());
    }
    return out;
}

// The pointer is used after the lock is released, so an entry must stay in place once registered.
const TypeRegistry::EnumInfo* TypeRegistry::findEnum(std::type_index type) const {
    std::shared_lock lock(mutex_);
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

const FieldDesc* TypeRegistry::findStatic(std::string_view qualified) const {
    // Splits at the first dot: "Player.speed" looks for the static "speed" on the type "Player"
    // and then on its bases. Text without a dot, or with an unknown type, gives null.
    std::size_t dot = qualified.find('.');
    if (dot == std::string_view::npos) {
        return nullptr;
    }
    // No lock is taken here because find takes mutex_ itself, and locking it twice in one thread
    // is not allowed.
    const TypeDesc* type = find(qualified.substr(0, dot));
    return type ? type->findStatic(qualified.substr(dot + 1)) : nullptr;
}

}  // namespace platform
