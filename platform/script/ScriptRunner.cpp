/*
 * Plays a text script against a running engine, one command per line, and boils the outcome down
 * to an exit code. runText first splits the lines and checks their command names, then hands them
 * in order to execute, which calls a handler from one of two maps: commands or expectations. The
 * constructor fills both maps with the built-ins, and other code can add handlers, but it has to
 * do so before the run because unknown names are refused up front. A handler that returns false
 * ends the run, while an expectation that did not hold is counted and play goes on. The frame
 * budget and the log expectation both measure from marks that runText takes at its start.
 */
#include "platform/script/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/store/Prefs.h"

namespace platform {
namespace {

// Resolves paths in `set` values against the live world.
class WorldContext final : public ValueContext {
public:
    explicit WorldContext(Engine& e) : engine_(e) {}
    // Tries findPath before find, the same order as the free function findObject below, so a word
    // in a `set` value and a command's own path resolve to the same object.
    SceneObject* findObject(std::string_view path, std::string& error) override {
        if (SceneObject* o = engine_.world().findPath(path)) {
            return o;
        }
        if (SceneObject* o = engine_.world().find(path)) {
            return o;
        }
        error = "no object \"" + std::string(path) + "\"";
        return nullptr;
    }
    std::shared_ptr<const Template> findTemplate(std::string_view name,
                                                 std::string& error) override {
        return engine_.templates().get(name, error);
    }

private:
    Engine& engine_;
};

// A finite number written out in full: "inf", "nan" and numbers beyond a double's range are
// not numbers to a script.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) {
        return false;
    }
    // from_chars does not accept a leading plus sign, so it is stepped over by hand and "+5" reads
    // as 5.
    const char* b = s.data();
    if (*b == '+') {
        ++b;
    }
    auto r = std::from_chars(b, s.data() + s.size(), out);
    // The end pointer must reach the end of the word, or "12abc" would pass as 12. from_chars also
    // reads "inf" and "nan", hence the isfinite test. `out` may already be overwritten when this
    // returns false, so callers look at the result first.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// What a line quotes back in a message.
std::string forMessage(const std::string& word) {
    return Log::printable(word, Log::kMaxQuotedBytes);
}

// The longest hour of play one command may ask for, in frames of the standard 1/60 s step.
constexpr double kMaxFrames = ScriptRunner::kMaxCommandSeconds * 60;

// Returns null without an error text because callers treat a miss differently: `send` stops the
// script, while `expect active` reports it as a failed expectation.
SceneObject* findObject(Engine& e, const std::string& path) {
    if (SceneObject* o = e.world().findPath(path)) {
        return o;
    }
    return e.world().find(path);
}

// "GameSetup.timePassed" -> type and member.
bool splitMember(const std::string& word, const TypeDesc*& type, std::string& member,
                 std::string& error) {
    // Splitting at the last dot leaves earlier dots in the type name: "A.B.c" gives type "A.B" and
    // member "c". Words such as ".c" and "A." are refused because one side would be empty.
    std::size_t dot = word.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) {
        error = "expected Type.member, got \"" + word + "\"";
        return false;
    }
    type = TypeRegistry::instance().find(word.substr(0, dot));
    if (type == nullptr) {
        error = "no type \"" + word.substr(0, dot) + "\"";
        return false;
    }
    member = word.substr(dot + 1);
    return true;
}

// `*` in place of a path: the one active object that carries a `type`, survivors of earlier
// scenes included. None or several is a broken line, not a failed expectation.
bool onlyCarrier(Engine& e, const TypeDesc& type, Component*& out, std::string& error) {
    std::vector<SceneObject*> carriers;
    for (Component* c : e.world().findObjectsOfType(type)) {
        SceneObject* o = &c->object();
        // The search yields components, so an object with two matching ones would turn up twice.
        // Counting distinct objects keeps `*` usable for it.
        if (std::find(carriers.begin(), carriers.end(), o) == carriers.end()) {
            carriers.push_back(o);
        }
    }
    if (carriers.size() == 1) {
        out = carriers[0]->getComponent(type);
        return true;
    }
    if (carriers.empty()) {
        error =
            "* stands for the one active object carrying " + type.name() + ", and there is none";
        return false;
    }
    std::string names;
    // At most four paths are spelled out. With six carriers the message gives the count 6, four
    // quoted paths and then ", ...".
    for (std::size_t i = 0; i < carriers.size() && i < 4; ++i) {
        names += (i == 0 ? "" : ", ") + ("\"" + carriers[i]->path() + "\"");
    }
    error = "* stands for the one active object carrying " + type.name() + ", and there are " +
            std::to_string(carriers.size()) + " (" + names + (carriers.size() > 4 ? ", ..." : "") +
            "); name one by its path";
    return false;
}

// Turns a script's path word, or `*`, into a component. For a path, a true result means `out` is
// not null, since a missing object and a missing component both return false with their own
// message. Callers dereference `out` straight away and depend on that.
bool componentOf(Engine& e, const std::string& path, const TypeDesc& type, Component*& out,
                 std::string& error) {
    if (path == "*") {
        return onlyCarrier(e, type, out, error);
    }
    SceneObject* o = findObject(e, path);
    if (o == nullptr) {
        error = "no object \"" + path + "\"";
        return false;
    }
    out = o->getComponent(type);
    if (out == nullptr) {
        error = "\"" + path + "\" has no " + type.name();
        return false;
    }
    return true;
}

// The word travels as text. `call` converts it to the kind the operation declares through
// convertArg, while `send` hands it on as it is.
Arg argFromWord(const std::string& w) {
    return Arg(w);
}

// The field `name` of a component, an instance field or else a static one of its type.
const FieldDesc* memberField(const Component& c, const TypeDesc& type, const std::string& name,
                             std::string& error) {
    // The lookup uses the component's own type description, not the type the script named. That
    // one serves just for the error message.
    const FieldDesc* f = c.typeDesc().findField(name);
    if (f == nullptr) {
        f = c.typeDesc().findStatic(name);
    }
    if (f == nullptr) {
        error = type.name() + " has no field \"" + name + "\"";
    }
    return f;
}

}  // namespace

// The built-ins go in first, so a later addCommand or addExpectation with the same name replaces
// them. Some handlers capture `this` and others the engine, so the runner has to stay where it was
// built, and the engine and the stream must outlive it.
ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
    installBuiltins();
}

// Assigning through the map replaces an earlier command of the same name. A command called
// "expect" would not be reached, because execute handles that word before it looks in this map.
void ScriptRunner::addCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

// Kinds live in a map of their own, which lets "pref" and "scene" be both a command and an
// expectation.
void ScriptRunner::addExpectation(const std::string& kind, Expectation expectation) {
    expectations_[kind] = std::move(expectation);
}

// Clears `words` before it starts. When it returns false for an open quote, `words` still holds
// the words that came before the quote.
bool ScriptRunner::tokenize(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        // A comment starts just where a word could start: `a #b` gives the word a, while `a#b` is
        // one word and a quoted "#b" is an ordinary word.
        if (line[i] == '#') {
            break;
        }
        std::string word;
        // A quote counts as such at the start of a word; inside a bare word like ab"c it is an
        // ordinary character. The closing quote ends the word even with no space after it, so "a"b
        // gives the two words a and b.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The character after a backslash is taken literally whatever it is, so `\n`
                // inside quotes gives the letter n and not a line break. A backslash that ends the
                // line is kept as a character, and the quote is then reported as open.
                if (c == '\\' && i < line.size()) {
                    word.push_back(line[i++]);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word.push_back(c);
                }
            }
            if (!closed) {
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                word.push_back(line[i++]);
            }
        }
        // An empty pair of quotes reaches this point too and adds an empty word, which is how a
        // script passes an empty value.
        words.push_back(word);
    }
    return true;
}

// Both ends are included: "0" and "3600" pass, "-1" and "3600.5" do not. `seconds` can be
// overwritten even when the result is false.
bool ScriptRunner::parseSeconds(const std::string& word, double& seconds) {
    return parseDouble(word, seconds) && seconds >= 0 && seconds <= kMaxCommandSeconds;
}

bool ScriptRunner::parseNumber(const std::string& word, float& out) {
    double d = 0;
    // The range is checked while the value is still a double, because converting one that a float
    // cannot hold is undefined. "1e39" is refused here, and `out` is left untouched.
    if (!parseDouble(word, d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// The return value says whether the comparison made sense, and `ok` says whether it held. Keeping
// them apart lets a bad operator stop the script while a plain mismatch counts as a failed
// expectation.
bool ScriptRunner::compare(const std::string& seen, const std::string& op,
                           const std::string& wanted, bool& ok, std::string& error) {
    double a = 0, b = 0;
    bool numbers = parseDouble(seen, a) && parseDouble(wanted, b);
    if (numbers) {
        // Values shown with float precision compare equal to the number a script writes.
        double tolerance = 1e-5 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
        // The tolerance is absolute up to 1 and grows with the larger value beyond that. For 2000
        // and 2000.01 it is about 0.02, so the two count as equal; for 0.5 and 0.51 it is 0.00001,
        // so they differ.
        bool eq = std::fabs(a - b) <= tolerance;
        // The strict operators exclude values that are equal within the tolerance, so exactly one
        // of <, == and > holds for a pair of numbers.
        if (op == "==")
            ok = eq;
        else if (op == "!=")
            ok = !eq;
        else if (op == "<")
            ok = a < b && !eq;
        else if (op == "<=")
            ok = a < b || eq;
        else if (op == ">")
            ok = a > b && !eq;
        else if (op == ">=")
            ok = a > b || eq;
        else {
            error = "unknown comparison \"" + op + "\" (use == != < <= > >=)";
            return false;
        }
        return true;
    }
    if (op == "==") {
        ok = seen == wanted;
    } else if (op == "!=") {
        ok = seen != wanted;
    } else if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        // Ordering text is an error and not a failed expectation, so a field that does not show a
        // number stops the script with a message that quotes both sides.
        error = "\"" + seen + "\" and \"" + wanted + "\" are not both numbers";
        return false;
    } else {
        error = "unknown comparison \"" + op + "\" (use == != < <= > >=)";
        return false;
    }
    return true;
}

int ScriptRunner::runFile(const std::filesystem::path& file) {
    std::string text;
    std::string error;
    // A script that cannot be read gives the same exit code as a broken one, and nothing has been
    // played by then.
    if (!TextFile::read(file, file.string(), TextFile::kMaxSmallBytes, text, error)) {
        out_ << "cannot read the script: " << error << "\n";
        return 2;
    }
    return runText(text, file.string());
}

// Works in two passes: the first splits lines and checks names, the second plays. Argument counts
// and values are checked by the handlers, so a wrong usage still shows up in the second pass,
// after earlier lines have run.
int ScriptRunner::runText(const std::string& text, const std::string& name) {
    name_ = Log::printable(name, 512);
    // Both marks are taken afresh in each run, so frames played and lines logged before the script
    // do not count towards its budget or satisfy its `expect log`.
    firstFrame_ = engine_.time().frameCount();
    logStart_ = Log::capturedTotal();
    // Read the whole script first: a typo on line 40 should not surface after a minute of play.
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // the script's text.
        ++number;
        // getline removes just the line feed. With Windows line endings the carriage return would
        // otherwise stay in the text that messages quote.
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        Line line{number, raw, {}};
        if (!tokenize(raw, line.words)) {
            out_ << name_ << ":" << number << ": unterminated quote: " << forMessage(raw) << "\n";
            return 2;
        }
        // Skipping empty lines here also guarantees that words[0] exists for the checks below and
        // for execute.
        if (line.words.empty()) {
            continue;
        }
        const std::string& cmd = line.words[0];
        if (cmd != "expect" && !commands_.contains(cmd)) {
            out_ << name_ << ":" << number << ": unknown command \"" << forMessage(cmd) << "\"\n";
            return 2;
        }
        // Requiring a known kind here means execute can index words[1] and start the arguments at
        // the third word without checking again.
        if (cmd == "expect" && (line.words.size() < 2 || !expectations_.contains(line.words[1]))) {
            out_ << name_ << ":" << number << ": unknown expectation \""
                 << (line.words.size() > 1 ? forMessage(line.words[1]) : "") << "\"\n";
            return 2;
        }
        lines.push_back(std::move(line));
    }
    int failures = 0;
    for (const Line& line : lines) {
        bool failed = false;
        if (!execute(line, failed)) {
            return 2;
        }
        // A failed expectation does not stop the script, so one run can report several of them.
        if (failed) {
            ++failures;
        }
        std::string over;
        // Asking for zero more frames checks what the line has already spent. Commands such as
        // `key` and `scene` step a frame without asking first: with a budget of 100, a `key` that
        // plays frame 101 completes and the script stops here.
        if (!withinBudget(0, over)) {
            out_ << name_ << ":" << line.number << ": " << over << "\n";
            return 2;
        }
        // Lines after a quit are not played, and expectations among them count neither as held nor
        // as failed. The exit code rests on what was seen so far.
        if (engine_.quitRequested()) {
            break;
        }
    }
    return failures == 0 ? 0 : 1;
}

bool ScriptRunner::withinBudget(double frames, std::string& error) const {
    if (frameBudget_ <= 0) {
        return true;
    }
    // Landing exactly on the budget is allowed: with 600 frames allowed and 400 used, 200 more fit
    // and 201 do not. `frames` is a double because callers get it by dividing seconds by the frame
    // step, which may leave a fraction.
    const double used = static_cast<double>(engine_.time().frameCount() - firstFrame_);
    if (used + frames <= static_cast<double>(frameBudget_)) {
        return true;
    }
    error = "the script would run past its budget of " + std::to_string(frameBudget_) + " frames";
    return false;
}

// Returns false when the line could not be carried out, after printing why. `expectationFailed` is
// set when a verdict did not hold and is not cleared here, so the caller passes in false for each
// line.
bool ScriptRunner::execute(const Line& line, bool& expectationFailed) {
    const std::vector<std::string>& w = line.words;
    const std::string shownLine = Log::printable(line.text, 256);
    std::string error;
    if (w[0] == "expect") {
        Verdict verdict;
        std::vector<std::string> args(w.begin() + 2, w.end());
        // The subscript would insert an empty handler for an unknown name, and calling that would
        // throw. The first pass of runText has already ruled such names out.
        if (!expectations_[w[1]](args, verdict, error)) {
            out_ << name_ << ":" << line.number << ": " << shownLine << ": "
                 << Log::printable(error, 1024) << "\n";
            return false;
        }
        if (verdict.held) {
            return true;
        }
        out_ << name_ << ":" << line.number << ": " << shownLine << ": saw "
             << Log::printable(verdict.seen, 1024) << "\n";
        expectationFailed = true;
        return true;
    }
    std::vector<std::string> args(w.begin() + 1, w.end());
    if (!commands_[w[0]](args, error)) {
        out_ << name_ << ":" << line.number << ": " << shownLine << ": "
             << Log::printable(error, 1024) << "\n";
        return false;
    }
    return true;
}

void ScriptRunner::installBuiltins() {
    // The handlers outlive this function. They refer to the engine itself, and they take helpers
    // such as `need` by copy because those are locals here.
    Engine& e = engine_;
    auto need = [](const std::vector<std::string>& a, std::size_t n, const char* usage,
                   std::string& error) {
        if (a.size() != n) {
            error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };

    addCommand("scene", [&e, need](const auto& a, std::string& error) {
        if (!need(a, 1, "scene NAME|INDEX", error)) {
            return false;
        }
        // Marks the log before the load so that an error quoted below comes from this attempt and
        // not from an earlier one.
        std::size_t before = Log::capturedTotal();
        const std::string& target = a[0];
        bool digits =
            !target.empty() && target.find_first_not_of("0123456789") == std::string::npos;
        // By name or index alike: the scene list checks the index, however many digits it has.
        e.scenes().loadScene(std::string_view(target));
        if (!e.scenes().loadPending()) {
            error = "the scene was refused";
            // Each match overwrites the one before, so the script's message ends up with the
            // latest error logged since the mark.
            for (const auto& l : Log::capturedSince(before)) {
                if (l.level == LogLevel::Error) {
                    error = l.text;
                }
            }
            return false;
        }
        e.step();  // the load takes effect at the end of this frame
        // A name may be an alias of the scene that came; an index is compared as text, since
        // it can have more digits than any number holds.
        bool arrived =
            digits ? std::to_string(e.scenes().currentBuildIndex()) ==
                         target.substr(std::min(target.find_first_not_of('0'), target.size() - 1))
                   : e.scenes().currentName() == target ||
                         (e.scenes().currentBuildIndex() >= 0 &&
                          e.scenes().buildIndexOf(target) == e.scenes().currentBuildIndex());
        // Leading zeros of an index were dropped before the comparison, but one digit is kept:
        // "007" is compared as "7" and "000" as "0".
        if (!arrived) {
            error = "the scene did not load";
            for (const auto& l : Log::capturedSince(before)) {
                if (l.level == LogLevel::Error) {
                    error = l.text;
                }
            }
            return false;
        }
        return true;
    });

    // Shared by `key` and `hold`. A true result means `key` holds a value, so both can dereference
    // it afterwards.
    auto keyCommand = [&e](const std::string& name, std::optional<Key>& key, std::string& error) {
        key = keyFromName(name);
        if (!key) {
            error = "unknown key \"" + forMessage(name) + "\"";
            return false;
        }
        (void)e;
        return true;
    };
    addCommand("key", [&e, need, keyCommand](const auto& a, std::string& error) {
        std::optional<Key> key;
        if (!need(a, 1, "key NAME", error) || !keyCommand(a[0], key, error)) {
            return false;
        }
        e.input().queueKey(*key, true);
        e.step();
        // The release is queued after the step, so the command itself plays one frame and the
        // release waits for whatever plays next.
        e.input().queueKey(*key, false);
        return true;
    });
    addCommand("hold", [this, &e, need, keyCommand](const auto& a, std::string& error) {
        std::optional<Key> key;
        double seconds = 0;
        if (!need(a, 2, "hold KEY SECONDS", error) || !keyCommand(a[0], key, error)) {
            return false;
        }
        if (!parseSeconds(a[1], seconds)) {
            error =
                "hold needs a number of seconds from 0 to 3600, got \"" + forMessage(a[1]) + "\"";
            return false;
        }
        // The budget is asked before the key goes down, so a refused hold leaves no key pressed.
        // At a step of 1/60 s, 2 seconds ask for 120 frames.
        if (!withinBudget(seconds / e.options().frameStep, error)) {
            return false;
        }
        e.input().queueKey(*key, true);
        e.runFor(seconds);
        e.input().queueKey(*key, false);
        return true;
    });
    addCommand("wait", [this, &e, need](const auto& a, std::string& error) {
        double seconds = 0;
        if (!need(a, 1, "wait SECONDS", error)) {
            return false;
        }
        if (!parseSeconds(a[0], seconds)) {
            error =
                "wait needs a number of seconds from 0 to 3600, got \"" + forMessage(a[0]) + "\"";
            return false;
        }
        if (!withinBudget(seconds / e.options().frameStep, error)) {
            return false;
        }
        e.runFor(seconds);
        return true;
    });
    addCommand("frames", [this, &e, need](const auto& a, std::string& error) {
        double n = 0;
        if (!need(a, 1, "frames N", error)) {
            return false;
        }
        // Reading through parseDouble means "1e3" is accepted as 1000 while "2.5" is refused. The
        // upper bound is 3600 * 60 = 216000, which also keeps the cast to long in range.
        if (!parseDouble(a[0], n) || n < 0 || std::floor(n) != n || n > kMaxFrames) {
            error = "frames needs a whole number from 0 to " +
                    std::to_string(static_cast<long>(kMaxFrames)) + ", got \"" + forMessage(a[0]) +
                    "\"";
            return false;
        }
        if (!withinBudget(n, error)) {
            return false;
        }
        for (long i = 0; i < static_cast<long>(n); ++i) {
            e.step();
        }
        return true;
    });
    addCommand("call", [&e](const auto& a, std::string& error) {
        if (a.size() != 2 && a.size() != 3) {
            error = "usage: call PATH Type.operation [ARGUMENT]";
            return false;
        }
        const TypeDesc* type = nullptr;
        std::string opName;
        Component* c = nullptr;
        // The order matters: splitMember has to succeed before `type` can be dereferenced for
        // componentOf.
        if (!splitMember(a[1], type, opName, error) || !componentOf(e, a[0], *type, c, error)) {
            return false;
        }
        const OperationDesc* op = c->typeDesc().findOperation(opName);
        if (op == nullptr) {
            error = type->name() + " has no operation \"" + opName + "\"";
            return false;
        }
        Arg in;
        if (a.size() == 3) {
            if (op->param == ArgKind::Object) {
                // The world is searched before the word "null" is considered, so an object that
                // goes by that name wins. Otherwise "null" passes an empty reference, and other
                // unknown names stop the script.
                SceneObject* target = findObject(e, a[2]);
                if (target == nullptr && a[2] != "null") {
                    error = "no object \"" + a[2] + "\"";
                    return false;
                }
                in = Ref<SceneObject>(target);
            } else {
                in = argFromWord(a[2]);
            }
        } else if (op->param != ArgKind::None) {
            error = type->name() + "." + opName + " takes " + describe(op->param);
            return false;
        }
        Arg converted;
        if (!convertArg(in, op->param, converted, error)) {
            error = type->name() + "." + opName + " " + error;
            return false;
        }
        // The command counts as carried out once this returns. A script that cares what the
        // operation did needs an `expect` line after it.
        World::guarded(*c, op->name.c_str(), [&] { op->call(*c, converted); });
        return true;
    });
    addCommand("send", [&e](const auto& a, std::string& error) {
        if (a.size() != 2 && a.size() != 3) {
            error = "usage: send PATH MESSAGE [ARGUMENT]";
            return false;
        }
        SceneObject* o = findObject(e, a[0]);
        if (o == nullptr) {
            error = "no object \"" + a[0] + "\"";
            return false;
        }
        // A result of zero is treated as an error, so a misspelt message stops the script instead
        // of passing unnoticed.
        if (e.sendMessage(*o, a[1], a.size() == 3 ? argFromWord(a[2]) : Arg{}) == 0) {
            error = "\"" + a[1] + "\" reached no component of \"" + a[0] + "\"";
            return false;
        }
        return true;
    });
    addCommand("set", [&e, need](const auto& a, std::string& error) {
        if (!need(a, 3, "set PATH Type.field VALUE", error)) {
            return false;
        }
        const TypeDesc* type = nullptr;
        std::string fieldName;
        Component* c = nullptr;
        if (!splitMember(a[1], type, fieldName, error) || !componentOf(e, a[0], *type, c, error)) {
            return false;
        }
        const FieldDesc* f = memberField(*c, *type, fieldName, error);
        if (f == nullptr) {
            return false;
        }
        WorldContext ctx(e);
        // The codec of the field turns the word into a value and stores it at the field's address
        // in this component. `ctx` lets it look up objects and templates named in the text.
        if (!f->codec->fromText(f->address(c), a[2], ctx, error)) {
            error = type->name() + "." + fieldName + " " + error;
            return false;
        }
        return true;
    });
    addCommand("set-static", [&e, need](const auto& a, std::string& error) {
        if (!need(a, 2, "set-static Type.field VALUE", error)) {
            return false;
        }
        // The registry takes the whole "Type.field" word, so splitMember is not needed. A static
        // value belongs to no component, which is why its address is asked for with a null pointer
        // below.
        const FieldDesc* f = TypeRegistry::instance().findStatic(a[0]);
        if (f == nullptr) {
            error = "no static value \"" + a[0] + "\"";
            return false;
        }
        WorldContext ctx(e);
        if (!f->codec->fromText(f->address(nullptr), a[1], ctx, error)) {
            error = a[0] + " " + error;
            return false;
        }
        return true;
    });
    // Prints its words on standard output at once: a checking tool outside the game learns
    // from it how far a script got (every write before it is durable by then).
    addCommand("echo", [this](const auto& a, std::string&) {
        std::string text;
        for (const std::string& word : a) {
            text += (text.empty() ? "" : " ") + Log::printable(word, 1024);
        }
        out_ << text << std::endl;
        return true;
    });
    addCommand("pref", [&e, need](const auto& a, std::string& error) {
        if (!need(a, 2, "pref KEY VALUE", error)) {
            return false;
        }
        double v = 0;
        // The limits are those of a 32-bit int and are tested on the double, since casting a value
        // outside them would be undefined. A double holds every whole number in this range
        // exactly.
        if (!parseDouble(a[1], v) || std::floor(v) != v || v < -2147483648.0 || v > 2147483647.0) {
            error = "prefs hold whole numbers from -2147483648 to 2147483647, got \"" +
                    forMessage(a[1]) + "\"";
            return false;
        }
        e.prefs().setInt(a[0], static_cast<int>(v));
        return true;
    });

    addExpectation("pref", [&e](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 3) {
            error = "usage: expect pref KEY OP VALUE";
            return false;
        }
        // The stored number is turned into text so that it goes through the same compare as fields
        // and statics, and the same text serves as the value seen.
        std::string value = std::to_string(e.prefs().getInt(a[0]));
        bool ok = false;
        if (!compare(value, a[1], a[2], ok, error)) {
            return false;
        }
        verdict = {ok, value};
        return true;
    });
    addExpectation("field", [&e](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 4) {
            error = "usage: expect field PATH Type.field OP VALUE";
            return false;
        }
        const TypeDesc* type = nullptr;
        std::string fieldName;
        if (!splitMember(a[1], type, fieldName, error)) {
            return false;
        }
        Component* c = nullptr;
        std::string missing;
        // An object or component missing at a given path is a failed expectation, with the reason
        // as the value seen, and the script goes on. With `*` the same miss makes the line broken
        // and ends the run.
        if (!componentOf(e, a[0], *type, c, missing)) {
            if (a[0] == "*") {
                error = missing;
                return false;
            }
            verdict = {false, missing};
            return true;
        }
        const FieldDesc* f = memberField(*c, *type, fieldName, error);
        // A field name the type does not know stops the script, unlike a missing object, since
        // playing on could not make it appear.
        if (f == nullptr) {
            return false;
        }
        std::string value = f->codec->toText(f->address(c));
        bool ok = false;
        if (!compare(value, a[2], a[3], ok, error)) {
            return false;
        }
        verdict = {ok, value};
        return true;
    });
    addExpectation("static", [](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 3) {
            error = "usage: expect static Type.field OP VALUE";
            return false;
        }
        const FieldDesc* f = TypeRegistry::instance().findStatic(a[0]);
        if (f == nullptr) {
            error = "no static value \"" + a[0] + "\"";
            return false;
        }
        std::string value = f->codec->toText(f->address(nullptr));
        bool ok = false;
        if (!compare(value, a[1], a[2], ok, error)) {
            return false;
        }
        verdict = {ok, value};
        return true;
    });
    // One handler body serves both kinds. `wantActive` is captured by copy because the loop
    // variable is gone when the handler runs.
    for (bool wantActive : {true, false}) {
        addExpectation(wantActive ? "active" : "inactive",
                       [&e, wantActive](const auto& a, Verdict& verdict, std::string& error) {
                           if (a.size() != 1) {
                               error = "usage: expect active|inactive PATH";
                               return false;
                           }
                           SceneObject* o = findObject(e, a[0]);
                           // A missing object fails both kinds: `expect inactive` does not hold
                           // for something that is not there.
                           if (o == nullptr) {
                               verdict = {false, "no object \"" + a[0] + "\""};
                               return true;
                           }
                           bool active = o->activeInHierarchy();
                           verdict = {active == wantActive, active ? "active" : "inactive"};
                           return true;
                       });
    }
    addExpectation("scene", [&e](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 1) {
            error = "usage: expect scene NAME|INDEX";
            return false;
        }
        bool digits = !a[0].empty() && a[0].find_first_not_of("0123456789") == std::string::npos;
        std::string current =
            digits ? std::to_string(e.scenes().currentBuildIndex()) : e.scenes().currentName();
        // A name also matches when it leads to the same build index as the current scene. The test
        // for 0 or more keeps a scene without an index from matching a name that has none either.
        const bool alias = !digits && e.scenes().currentBuildIndex() >= 0 &&
                           e.scenes().buildIndexOf(a[0]) == e.scenes().currentBuildIndex();
        verdict = {current == a[0] || alias, "scene " + (current.empty() ? "(none)" : current)};
        return true;
    });
    addExpectation("log", [this](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 1) {
            error = "usage: expect log \"TEXT\"";
            return false;
        }
        // logStart_ is read through `this` when the line runs, so the handler, installed once,
        // follows the mark of the current run.
        verdict = {Log::contains(a[0], logStart_), "no such log line"};
        return true;
    });
    addExpectation("eventlog", [&e](const auto& a, Verdict& verdict, std::string& error) {
        if (a.size() != 1) {
            error = "usage: expect eventlog \"TEXT\"";
            return false;
        }
        // The file is opened anew for each such line, so entries that reached it earlier in the
        // same script can be found.
        std::ifstream in(e.dataDir() / "EventLog.txt");
        std::string line;
        bool found = false;
        while (in && std::getline(in, line)) {
            found = found || line.find(a[0]) != std::string::npos;
        }
        // The text distinguishes a file that could not be opened from one that lacks the line. It
        // is printed just when the expectation fails.
        verdict = {found,
                   in.is_open() || found ? "no such line in EventLog.txt" : "no EventLog.txt"};
        return true;
    });
}

}  // namespace platform
