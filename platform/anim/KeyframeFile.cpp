/*
 * Turns the text of a keyframe file into clips and blends, or into one error message with its
 * place in the text. parse() checks the top level and hands each clip to Reader::clip(), which
 * reads the clip-wide options and then passes its tracks to track(). Faults travel back up as a
 * JSON pointer with a message, and parse() turns the pointer into a position. Reading stops at the
 * first fault, and the caller's clips and blends are replaced only when the whole file passed.
 */
#include "platform/anim/KeyframeFile.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/JsonLocator.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

using nlohmann::json;

// Collects one clip's faults as "where: what" with a JSON pointer for the locator.
struct Fault {
    // Path from the document's root, such as "/clips/walk/tracks/0", with names escaped as JSON
    // pointers require.
    std::string pointer;
    std::string message;
};

// A number a float holds: a finite double past a float's range would turn infinite.
// A key as written ([1,0,0,1]) reads best in a message; escaped and cut short like any quote.
std::string shownKey(const json& key) {
    // The replace handler substitutes invalid UTF-8; the default one would throw while the error
    // message is being built.
    return Log::printable(key.dump(-1, ' ', false, json::error_handler_t::replace),
                          Log::kMaxQuotedBytes);
}

// Lets through only what toFloat() can read, so the later get<float>() calls on the same value
// stay within range.
bool finiteNumber(const json& v) {
    float f = 0;
    return JsonText::toFloat(v, f);
}

// Leaves the output untouched when it returns false. A value that is not a string compares unequal
// to both words, so it needs no type check first.
bool readInterpolation(const json& v, AnimationClip::Interpolation& out) {
    if (v == "linear") {
        out = AnimationClip::Interpolation::Linear;
        return true;
    }
    if (v == "step") {
        out = AnimationClip::Interpolation::Step;
        return true;
    }
    return false;
}

glm::quat fromEulerDegrees(float x, float y, float z) {
    glm::vec3 r = glm::radians(glm::vec3(x, y, z));
    // A quaternion product applies its rightmost factor first: Z, then X, then Y. The order
    // changes the result: for (90, 90, 0), X turns +Z to -Y and Y leaves it there, while Y before
    // X would end at +X.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Holds no state: the clip being built, its last key time and the fault are passed as arguments,
// so one reader serves all clips of a file.
class Reader {
public:
    bool clip(const std::string& name, const json& j, const std::string& at, AnimationClip& out,
              Fault& f) {
        const std::string which = "clip " + JsonText::quoted(name) + ": ";
        if (!j.is_object()) {
            return fail(f, at, which + "expects an object with \"tracks\"");
        }
        AnimationClip c;
        c.name = name;
        AnimationClip::Interpolation interpolation = AnimationClip::Interpolation::Linear;
        bool lengthGiven = false;
        // All options are read before any track, because tracks take the clip's interpolation as
        // their default and the order of keys in the object must not matter.
        for (const auto& [key, v] : j.items()) {
            const std::string here = at + "/" + JsonLocator::escapeToken(key);
            if (key == "length") {
                // The number check has to come first, as get<double>() throws on other types. A
                // length of 0 passes.
                if (!finiteNumber(v) || v.get<double>() < 0) {
                    return fail(f, here,
                                which + "\"length\" expects seconds, got " + JsonText::shown(v));
                }
                c.length = v.get<float>();
                lengthGiven = true;
            } else if (key == "loop") {
                if (!v.is_boolean()) {
                    return fail(f, here,
                                which + "\"loop\" expects a bool, got " + JsonText::shown(v));
                }
                c.loop = v.get<bool>();
            } else if (key == "interpolation") {
                if (!readInterpolation(v, interpolation)) {
                    return fail(f, here,
                                which + "\"interpolation\" expects \"linear\" or \"step\", got " +
                                    JsonText::shown(v));
                }
            } else if (key != "tracks" && key != "comment") {
                return fail(f, here,
                            which + "unknown key " + JsonText::quoted(key) +
                                " (expected tracks, length, loop, interpolation)");
            }
        }
        // An empty list passes: it gives a clip without tracks, whose length is 0 unless one is
        // given.
        if (!j.contains("tracks") || !j["tracks"].is_array()) {
            return fail(f, at, which + "needs \"tracks\": a list of tracks");
        }
        const json& tracks = j["tracks"];
        // Latest key time over all tracks, raised by track() as it goes.
        float last = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const std::string here = at + "/tracks/" + std::to_string(i);
            const std::string trackWhich = which + "track " + std::to_string(i) + ": ";
            if (!track(tracks[i], here, trackWhich, interpolation, c, last, f)) {
                return false;
            }
        }
        // A given length wins over the keys: with the last key at 0.5, "length": 1 stays 1, and
        // without it the clip lasts 0.5 seconds.
        if (!lengthGiven) {
            c.length = last;
        }
        out = std::move(c);
        return true;
    }

private:
    // Returns false so that a caller can record the fault and leave in one statement.
    static bool fail(Fault& f, const std::string& pointer, const std::string& message) {
        f = {pointer, message};
        return false;
    }

    // Adds one track to the clip for each property present, so a node with position and scale
    // gives two that share its name and interpolation. The interpolation comes by value, so an
    // override here does not reach the next track. On failure the clip may already hold some
    // tracks; clip() then drops it.
    bool track(const json& t, const std::string& at, const std::string& which,
               AnimationClip::Interpolation interpolation, AnimationClip& c, float& last,
               Fault& f) {
        if (!t.is_object()) {
            return fail(f, at, which + "expects an object with \"node\" and keys");
        }
        // contains() must come first: reading a missing key of a const object with [] is
        // undefined.
        if (!t.contains("node") || !t["node"].is_string() || t["node"].get<std::string>().empty()) {
            return fail(f, at, which + "needs \"node\": the name of the node it moves");
        }
        // Goes through the keys once before reading any motion, so the track's own interpolation
        // applies wherever it stands in the object.
        for (const auto& [key, v] : t.items()) {
            if (key == "interpolation") {
                if (!readInterpolation(v, interpolation)) {
                    return fail(f, at + "/interpolation",
                                which + "\"interpolation\" expects \"linear\" or \"step\", got " +
                                    JsonText::shown(v));
                }
            } else if (key != "node" && key != "position" && key != "rotation" &&
                       key != "eulerAngles" && key != "scale" && key != "comment") {
                return fail(f, at + "/" + JsonLocator::escapeToken(key),
                            which + "unknown key " + JsonText::quoted(key) +
                                " (expected node, position, rotation, eulerAngles, scale, "
                                "interpolation)");
            }
        }
        // Both become Rotation tracks, so accepting the pair would leave two competing rotations
        // for one node.
        if (t.contains("rotation") && t.contains("eulerAngles")) {
            return fail(f, at + "/eulerAngles",
                        which + "holds both \"rotation\" and \"eulerAngles\"; keep one");
        }
        const std::string node = t["node"].get<std::string>();
        bool any = false;
        struct Kind {
            const char* key;
            AnimationClip::Property property;
            // Values after the time: 4 for a rotation means that each key is an array of five
            // numbers.
            int numbers;
            const char* shape;
        };
        // The two rotation forms share one property because Euler keys are converted to
        // quaternions below; the key's name tells them apart.
        const Kind kinds[] = {
            {"position", AnimationClip::Property::Position, 3, "[time, x, y, z]"},
            {"rotation", AnimationClip::Property::Rotation, 4, "[time, x, y, z, w]"},
            {"eulerAngles", AnimationClip::Property::Rotation, 3, "[time, x, y, z] (degrees)"},
            {"scale", AnimationClip::Property::Scale, 3, "[time, x, y, z]"},
        };
        for (const Kind& k : kinds) {
            if (!t.contains(k.key)) {
                continue;
            }
            any = true;
            const json& keys = t[k.key];
            const std::string here = at + "/" + k.key;
            // Refusing an empty list also guarantees that the track has a last time to read once
            // its keys are done.
            if (!keys.is_array() || keys.empty()) {
                return fail(f, here, which + "\"" + k.key + "\" expects a list of keys " + k.shape);
            }
            AnimationClip::Track track;
            track.node = node;
            track.property = k.property;
            track.interpolation = interpolation;
            // Lower than any time, so the first key cannot fail the order check.
            float previous = -INFINITY;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const json& key = keys[i];
                const std::string keyAt = here + "/" + std::to_string(i);
                const std::string keyWhich =
                    which + "\"" + k.key + "\" key " + std::to_string(i) + " ";
                bool shaped =
                    key.is_array() && key.size() == static_cast<std::size_t>(k.numbers + 1);
                // Testing shaped in the condition skips the loop for a value that is not an array
                // of the right size, and ends it at the first bad number.
                for (std::size_t n = 0; shaped && n < key.size(); ++n) {
                    shaped = finiteNumber(key[n]);
                }
                if (!shaped) {
                    return fail(f, keyAt,
                                keyWhich + "expects " + k.shape + ", got " + shownKey(key));
                }
                float time = key[0].get<float>();
                // Equal times are allowed: 0.5 followed by 0.5 passes, while 0.5 followed by 0.4
                // is refused.
                if (time < 0 || time < previous) {
                    return fail(f, keyAt,
                                keyWhich + "has time " + JsonText::shown(key[0]) +
                                    (time < 0 ? ", before 0" : ", before the key ahead of it"));
                }
                previous = time;
                track.times.push_back(time);
                if (std::string_view(k.key) == "eulerAngles") {
                    glm::quat q = fromEulerDegrees(key[1].get<float>(), key[2].get<float>(),
                                                   key[3].get<float>());
                    // Converted on reading, so both rotation forms store four numbers per key in
                    // the order x, y, z, w.
                    track.values.insert(track.values.end(), {q.x, q.y, q.z, q.w});
                } else if (k.property == AnimationClip::Property::Rotation) {
                    // Made unit length in doubles: the length of four floats near a float's
                    // limit would overflow and turn the rotation into zeros.
                    glm::dquat q(key[4].get<double>(), key[1].get<double>(), key[2].get<double>(),
                                 key[3].get<double>());
                    const double len = glm::length(q);
                    // A quaternion this short gives no usable direction to scale up. Any longer
                    // one is divided by its length: x, y, z, w of 0, 0, 0, 2 becomes 0, 0, 0, 1.
                    if (!(len > 1e-6)) {
                        return fail(f, keyAt, keyWhich + "is not a rotation (all zero)");
                    }
                    q /= len;
                    track.values.insert(track.values.end(),
                                        {static_cast<float>(q.x), static_cast<float>(q.y),
                                         static_cast<float>(q.z), static_cast<float>(q.w)});
                } else {
                    // Starts at 1 because element 0 is the time, already stored. Three values go
                    // in per key, so those of key i begin at index 3 * i.
                    for (int n = 1; n <= 3; ++n) {
                        track.values.push_back(key[static_cast<std::size_t>(n)].get<float>());
                    }
                }
            }
            // Times never fall within a track, so its last key is its latest. The maximum is kept
            // across tracks: ends at 1 and then 0.5 leave 1.
            last = std::max(last, track.times.back());
            c.tracks.push_back(std::move(track));
        }
        // A track holding just a node, or a node and a comment, passes the key check above and is
        // caught here.
        if (!any) {
            return fail(f, at,
                        which + "moves nothing (give position, rotation, eulerAngles or scale)");
        }
        return true;
    }
};

}  // namespace

bool KeyframeFile::parse(const std::string& shownFile, const std::string& text,
                         std::vector<AnimationClip>& clips, BlendSettings& blends,
                         std::string& error) {
    json doc;
    // Never throws; deep nesting and numbers beyond range are refused with their place.
    if (!JsonText::parse(shownFile, text, doc, error)) {
        return false;
    }
    JsonLocator locator(text);
    // Shadows no member: it fills the caller's error with the place followed by the message. An
    // empty pointer stands for the document itself.
    auto fail = [&](const std::string& pointer, const std::string& message) {
        error = locator.where(shownFile, pointer) + message;
        return false;
    };
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object()) {
        return fail("", "a keyframe file holds {\"clips\": {NAME: {...}}}");
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "clips" && key != "blends" && key != "comment") {
            return fail("/" + JsonLocator::escapeToken(key),
                        "unknown key " + JsonText::quoted(key) + " (expected clips, blends)");
        }
    }
    std::vector<AnimationClip> readClips;
    Reader reader;
    for (const auto& [name, value] : doc["clips"].items()) {
        AnimationClip clip;
        Fault fault;
        if (!reader.clip(name, value, "/clips/" + JsonLocator::escapeToken(name), clip, fault)) {
            return fail(fault.pointer, fault.message);
        }
        // Clips are appended in the order in which the JSON object yields its names.
        readClips.push_back(std::move(clip));
    }
    BlendSettings readBlends;
    if (doc.contains("blends")) {
        const json& b = doc["blends"];
        if (!b.is_object()) {
            return fail("/blends", "\"blends\" expects {BLEND: {...}}");
        }
        for (const auto& [name, value] : b.items()) {
            AnimationBlend blend;
            std::string why, pointer;
            const std::string at = "/blends/" + JsonLocator::escapeToken(name);
            if (!AnimationBlend::fromJson(name, value, blend, why, pointer)) {
                // The pointer from the blend is relative to that blend, so the blend's own path
                // goes in front: "/blends/move" followed by "/clips/0", for example.
                return fail(at + pointer, "blend " + JsonText::quoted(name) + ": " + why);
            }
            readBlends.set(std::move(blend));
        }
    }
    // Nothing after this can fail, so both outputs change together. Earlier contents are
    // discarded, and a file without "blends" leaves the caller's blends empty.
    clips = std::move(readClips);
    blends = std::move(readBlends);
    return true;
}

}  // namespace platform
