/*
 * Converts a click-list entry between its JSON, text and in-memory forms, and carries out the call
 * it names. Both readers, fromJson and fromText, fill a local binding, resolve its names with
 * resolveNames, pass the argument through fitArgument and only then overwrite the destination, so
 * a refused binding leaves the old value in place. check repeats those two steps for a binding
 * that already exists, while call looks everything up afresh at click time, because the target or
 * its component may have gone since. A binding with a callback skips all lookups in check, call
 * and describe.
 */
#include "platform/ui/ButtonBinding.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {
namespace {

using nlohmann::json;

// to_chars writes the shortest digits that read back as the same float, so 0.1f shows as 0.1, and
// ignores the locale. It adds no terminating zero, hence the string is built from the range up to
// res.ptr.
std::string formatNumber(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Strings are put in quotes so that the text "5" and the int 5 look different in messages.
// describe writes object arguments itself, because fromText could not read "the object ..." back
// as a path.
std::string shownArg(const Arg& arg) {
    if (auto* i = std::get_if<int>(&arg)) {
        return std::to_string(*i);
    }
    if (auto* f = std::get_if<float>(&arg)) {
        return formatNumber(*f);
    }
    if (auto* b = std::get_if<bool>(&arg)) {
        return *b ? "true" : "false";
    }
    if (auto* s = std::get_if<std::string>(&arg)) {
        return "\"" + *s + "\"";
    }
    if (auto* r = std::get_if<Ref<SceneObject>>(&arg)) {
        SceneObject* o = r->get();
        return o ? "the object \"" + o->path() + "\"" : "null";
    }
    return "nothing";
}

// Whether `given` suits an operation taking `want`, as a scene author would expect: the kinds
// must match, except that an int may stand for a float and null (or, from code, nothing) for an
// object. `present` tells a written argument from a missing one.
bool fitArgument(const Arg& given, bool present, ArgKind want, const std::string& opName, Arg& out,
                 std::string& error) {
    // Stays false unless a case accepts the value, so the block after the switch words all
    // refusals. `present` decides acceptance only for an operation without a parameter; for the
    // other kinds it just selects the message.
    bool ok = false;
    switch (want) {
        case ArgKind::None:
            ok = !present;
            out = std::monostate{};
            break;
        case ArgKind::Int:
            if (auto* i = std::get_if<int>(&given)) {
                out = *i;
                ok = true;
            }
            break;
        case ArgKind::Float:
            if (auto* f = std::get_if<float>(&given)) {
                out = *f;
                ok = true;
            } else if (auto* i = std::get_if<int>(&given)) {
                // An int 5 becomes 5.0f here, but the reverse is refused: 5.0 given to an int
                // operation ends in the error instead of being rounded.
                out = static_cast<float>(*i);
                ok = true;
            }
            break;
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&given)) {
                out = *b;
                ok = true;
            }
            break;
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&given)) {
                out = *s;
                ok = true;
            }
            break;
        case ArgKind::Object:
            if (auto* r = std::get_if<Ref<SceneObject>>(&given)) {
                out = *r;
                ok = true;
            } else if (std::holds_alternative<std::monostate>(given)) {
                // A written null and an argument left out both end up as an empty reference.
                out = Ref<SceneObject>();
                ok = true;
            }
            break;
    }
    if (ok) {
        return true;
    }
    if (want == ArgKind::None) {
        error = "passes " + shownArg(given) + " to " + opName + ", which takes no argument";
    } else if (!present) {
        error = std::string("gives no argument to ") + opName + ", which takes " + describe(want);
    } else {
        error = "passes " + shownArg(given) + " to " + opName + ", which takes " + describe(want);
    }
    return false;
}

// Everything a binding names except its argument; the type and operation it resolves to.
bool resolveNames(const ButtonBinding& b, bool checkTarget, const TypeDesc*& type,
                  const OperationDesc*& op, std::string& error) {
    // The type comes first because the operation is searched in it and the target's component by
    // it. Callers may use `type` and `op` only after a true return; on failure `op` may not have
    // been set.
    type = TypeRegistry::instance().find(b.component);
    if (type == nullptr || !type->isComponent()) {
        error = "names an unknown component type \"" + b.component + "\"";
        return false;
    }
    op = type->findOperation(b.operation);
    if (op == nullptr) {
        error =
            "names the operation \"" + b.operation + "\", which " + type->name() + " does not have";
        return false;
    }
    if (checkTarget) {
        SceneObject* t = b.target.get();
        if (t == nullptr) {
            error = "has no target";
            return false;
        }
        if (t->getComponent(*type) == nullptr) {
            error = "targets \"" + t->path() + "\", which has no " + type->name();
            return false;
        }
    }
    return true;
}

std::string trimmed(std::string_view s) {
    std::size_t a = 0, b = s.size();
    // The cast matters: isspace is undefined for negative char values, which the bytes of UTF-8
    // text can be.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// Takes the next word, or a "quoted phrase", off the front of `text`.
std::string nextWord(std::string& text) {
    text = trimmed(text);
    // For "Main Menu/Play" GameSetup.btn_Play this returns the path without its quotes and leaves
    // the rest with its leading space, which the next call trims. A quote that is never closed
    // counts as an ordinary character, so the word then ends at the first space.
    if (!text.empty() && text.front() == '"') {
        std::size_t close = text.find('"', 1);
        if (close != std::string::npos) {
            std::string word = text.substr(1, close - 1);
            text = text.substr(close + 1);
            return word;
        }
    }
    std::size_t space = 0;
    while (space < text.size() && !std::isspace(static_cast<unsigned char>(text[space]))) {
        ++space;
    }
    std::string word = text.substr(0, space);
    text = text.substr(space);
    return word;
}

class BindingCodec final : public ValueCodec {
public:
    std::string describe() const override {
        return "a button binding ({\"target\": {\"ref\": \"path\"}, \"component\": \"Type\", "
               "\"operation\": \"Name\"} with an optional \"argument\")";
    }

    bool fromJson(void* v, const json& j, ValueContext& ctx, std::string& e) const override {
        if (!j.is_object()) {
            e = "expects " + describe() + ", got " + JsonText::shown(j);
            return false;
        }
        // Unknown keys are refused so that a misspelt "argument" is not silently dropped.
        // "comment" is let through and otherwise ignored.
        for (const auto& [key, value] : j.items()) {
            if (key != "target" && key != "component" && key != "operation" && key != "argument" &&
                key != "comment") {
                e = "binding has an unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                    "\" (allowed: target, component, operation, argument)";
                return false;
            }
        }
        // Must come before the lookups below: `j` is const, and operator[] on a const json object
        // is undefined for a missing key.
        for (const char* key : {"target", "component", "operation"}) {
            if (!j.contains(key)) {
                e = std::string("binding needs \"") + key + "\"";
                return false;
            }
        }
        if (!j["component"].is_string() || !j["operation"].is_string()) {
            e = "binding expects \"component\" and \"operation\" to be names";
            return false;
        }
        ButtonBinding b;
        b.component = j["component"].get<std::string>();
        b.operation = j["operation"].get<std::string>();
        if (j["target"].is_null()) {
            e = "binding has no target (\"target\": null)";
            return false;
        }
        std::string inner;
        if (!codecOf<Ref<SceneObject>>().fromJson(&b.target, j["target"], ctx, inner)) {
            e = "target: " + inner;
            return false;
        }
        const TypeDesc* type = nullptr;
        const OperationDesc* op = nullptr;
        if (!resolveNames(b, true, type, op, e)) {
            return false;
        }
        Arg given;
        bool present = j.contains("argument");
        if (present && !argumentFromJson(j["argument"], ctx, given, e)) {
            return false;
        }
        if (!fitArgument(given, present, op->param, type->name() + "." + op->name, b.argument, e)) {
            return false;
        }
        *static_cast<ButtonBinding*>(v) = std::move(b);
        return true;
    }

    std::string toText(const void* v) const override {
        return static_cast<const ButtonBinding*>(v)->describe();
    }

    // "Target/Path Type.Operation [argument]"; a target with spaces in its name is quoted.
    bool fromText(void* v, std::string_view t, ValueContext& ctx, std::string& e) const override {
        std::string rest(t);
        std::string path = nextWord(rest);
        std::string member = nextWord(rest);
        // The first dot separates type from operation, and both sides must be non-empty:
        // "GameSetup.btn_Play" passes, ".btn_Play" and "GameSetup." do not. A missing second word
        // has no dot and is refused here too.
        std::size_t dot = member.find('.');
        if (path.empty() || dot == std::string::npos || dot == 0 || dot + 1 == member.size()) {
            e = "expects a binding as \"Target/Path Type.Operation [argument]\", got \"" +
                std::string(t) + "\"";
            return false;
        }
        ButtonBinding b;
        std::string findError;
        SceneObject* target = ctx.findObject(path, findError);
        if (target == nullptr) {
            e = findError.empty() ? "no object \"" + path + "\"" : findError;
            return false;
        }
        b.target = target;
        b.component = member.substr(0, dot);
        b.operation = member.substr(dot + 1);
        const TypeDesc* type = nullptr;
        const OperationDesc* op = nullptr;
        // The operation is resolved before the argument is parsed because the same text reads
        // differently by kind: 5 is a number for an int operation but a string for a string one.
        if (!resolveNames(b, true, type, op, e)) {
            return false;
        }
        std::string argText = trimmed(rest);
        bool present = !argText.empty();
        Arg given;
        if (present) {
            if (op->param == ArgKind::Object) {
                // The whole remainder is the path, so spaces need no quotes here, and describe
                // writes none. The word null leaves `given` empty, which fitArgument turns into an
                // empty reference.
                if (argText != "null") {
                    SceneObject* o = ctx.findObject(argText, findError);
                    if (o == nullptr) {
                        e = findError.empty() ? "no object \"" + argText + "\"" : findError;
                        return false;
                    }
                    given = Ref<SceneObject>(o);
                }
            } else if (op->param == ArgKind::String) {
                std::string s = argText;
                // One surrounding pair of quotes is removed, as describe adds one. The size test
                // keeps a lone quote from counting as both ends; two quotes alone give an empty
                // string that still counts as present.
                if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
                    s = s.substr(1, s.size() - 2);
                }
                given = s;
            } else if (op->param != ArgKind::None) {
                // Numbers and bools come as words; convertArg reads them in the wanted kind.
                std::string ignored;
                if (!convertArg(Arg(argText), op->param, given, ignored)) {
                    // Text that does not convert is kept as a string, so fitArgument refuses it
                    // with a message that shows what was written.
                    given = argText;
                }
            } else {
                given = argText;
            }
        }
        if (!fitArgument(given, present, op->param, type->name() + "." + op->name, b.argument, e)) {
            return false;
        }
        *static_cast<ButtonBinding*>(v) = std::move(b);
        return true;
    }

    // The plain assignment brings the callback along too. With a remap, the target and an object
    // argument then take the handles it returns; skipping either would leave the copy with the
    // source's handle there.
    void copy(void* d, const void* s, const Remap* remap) const override {
        const auto& from = *static_cast<const ButtonBinding*>(s);
        auto& to = *static_cast<ButtonBinding*>(d);
        to = from;
        if (remap != nullptr) {
            to.target = Ref<SceneObject>::fromHandle(remap->map(from.target.handle()));
            if (auto* r = std::get_if<Ref<SceneObject>>(&from.argument)) {
                to.argument = Ref<SceneObject>::fromHandle(remap->map(r->handle()));
            }
        }
    }

private:
    static bool argumentFromJson(const json& a, ValueContext& ctx, Arg& out, std::string& e) {
        if (a.is_null()) {
            out = std::monostate{};
            return true;
        }
        if (a.is_boolean()) {
            out = a.get<bool>();
            return true;
        }
        if (a.is_number_integer() || a.is_number_unsigned()) {
            // Non-negative JSON integers are stored unsigned and must be compared unsigned:
            // 18446744073709551615 read as int64 would be -1 and pass. So 2147483647 fits and
            // 2147483648 does not, while negative values are compared as signed.
            bool fits = a.is_number_unsigned() ? a.get<std::uint64_t>() <= INT32_MAX
                                               : a.get<std::int64_t>() >= INT32_MIN &&
                                                     a.get<std::int64_t>() <= INT32_MAX;
            if (!fits) {
                e = "argument " + JsonText::shown(a) + " is out of the range of an int";
                return false;
            }
            out = static_cast<int>(a.get<std::int64_t>());
            return true;
        }
        if (a.is_number_float()) {
            float f = 0;
            if (!JsonText::toFloat(a, f)) {
                e = "argument " + JsonText::shown(a) + " is beyond the range of a float";
                return false;
            }
            out = f;
            return true;
        }
        if (a.is_string()) {
            out = a.get<std::string>();
            return true;
        }
        if (a.is_object()) {
            Ref<SceneObject> ref;
            std::string inner;
            if (!codecOf<Ref<SceneObject>>().fromJson(&ref, a, ctx, inner)) {
                e = "argument: " + inner;
                return false;
            }
            out = ref;
            return true;
        }
        e = "argument expects an int, a number, a bool, a string or {\"ref\": \"path\"}, got " +
            JsonText::shown(a);
        return false;
    }
};

}  // namespace

ButtonBinding::ButtonBinding(Ref<SceneObject> t, std::string c, std::string o, Arg a)
    : target(t), component(std::move(c)), operation(std::move(o)), argument(std::move(a)) {}

// Target and names stay empty, which works because check, call and describe all test `callback`
// first.
ButtonBinding ButtonBinding::fromCallback(std::function<void()> fn) {
    ButtonBinding b;
    b.callback = std::move(fn);
    return b;
}

bool ButtonBinding::check(std::string& error, bool checkTarget) const {
    if (callback) {
        return true;
    }
    const TypeDesc* type = nullptr;
    const OperationDesc* op = nullptr;
    if (!resolveNames(*this, checkTarget, type, op, error)) {
        return false;
    }
    // Only the verdict is wanted: the fitted value is dropped and `argument` keeps its kind, so an
    // int for a float passes here and is left for call to convert.
    Arg fitted;
    return fitArgument(argument, !std::holds_alternative<std::monostate>(argument), op->param,
                       type->name() + "." + op->name, fitted, error);
}

bool ButtonBinding::call(std::string& error) const {
    // An exception from the callback ends here and does not reach the caller; the click still
    // counts as made, hence true with no `error`.
    if (callback) {
        try {
            callback();
        } catch (const std::exception& e) {
            Log::error(std::string("UI: a click callback failed: ") + e.what());
        } catch (...) {
            Log::error("UI: a click callback failed: unknown exception");
        }
        return true;
    }
    SceneObject* t = target.get();
    if (t == nullptr) {
        error = "its target is gone";
        return false;
    }
    const TypeDesc* type = TypeRegistry::instance().find(component);
    if (type == nullptr || !type->isComponent()) {
        error = "names an unknown component type \"" + component + "\"";
        return false;
    }
    Component* c = t->getComponent(*type);
    if (c == nullptr) {
        error = "\"" + t->path() + "\" has no " + type->name() + " any more";
        return false;
    }
    const OperationDesc* op = c->typeDesc().findOperation(operation);
    if (op == nullptr) {
        error = c->typeDesc().name() + " has no operation \"" + operation + "\"";
        return false;
    }
    Arg converted;
    std::string convertError;
    // Conversion goes into a local through convertArg, not fitArgument. The stored argument is
    // left alone, so repeated calls start from the same value.
    if (!convertArg(argument, op->param, converted, convertError)) {
        error = c->typeDesc().name() + "." + operation + " " + convertError;
        return false;
    }
    World::guarded(*c, op->name.c_str(), [&] { op->call(*c, converted); });
    return true;
}

std::string ButtonBinding::describe() const {
    if (callback) {
        return "(code)";
    }
    SceneObject* t = target.get();
    std::string s = t ? t->path() : std::string("(gone)");
    // The quotes let nextWord take a path with spaces as one word when fromText reads the line
    // back, as in "Main Menu" GameSetup.btn_Play 5.
    if (s.find(' ') != std::string::npos) {
        s = "\"" + s + "\"";
    }
    s += " " + component + "." + operation;
    if (!std::holds_alternative<std::monostate>(argument)) {
        if (auto* r = std::get_if<Ref<SceneObject>>(&argument)) {
            SceneObject* o = r->get();
            s += " " + (o ? o->path() : std::string("null"));
        } else {
            s += " " + shownArg(argument);
        }
    }
    return s;
}

const ValueCodec& ButtonBinding::codec() {
    // Built on first use, which C++ does once even with several threads, and kept until the
    // program ends, so callers can hold on to the reference.
    static BindingCodec c;
    return c;
}

}  // namespace platform
