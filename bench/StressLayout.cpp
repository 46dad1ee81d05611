/*
 * Turns the stress layout's JSON into a checked StressLayout and writes scene files back out of
 * it. load() parses the text, then walks it with small readers that carry a path such as
 * "walkers[3]" along and throw a Fault when the shape is wrong; load() catches it and makes the
 * error text. The writers build json trees and dump them to strings, and both scene writers share
 * the city and navigation helpers. The layer names used by the workload and the bullet template
 * have to match those listed in layersJson().
 */
#include "StressLayout.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bench {
namespace {

using nlohmann::json;

// Carries the place and the complaint from a reader up to load(), which puts the file name in
// front. It is caught there, so callers of load() see only false and a text.
struct Fault {
    std::string what;
};

// Size and element types are checked before the conversions, so a bad entry is reported with its
// place in the layout. Whole numbers pass as well: [1, 2.5, 0] gives (1, 2.5, 0).
glm::vec3 vec3(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number()) {
        throw Fault{where + " expects a list of 3 numbers"};
    }
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The returned reference points into `j`, so the document has to outlive it; load() keeps `doc`
// alive for the whole walk. The contains() test must come first, because operator[] on a const
// json cannot insert a missing key and is undefined for one.
const json& member(const json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key)) {
        throw Fault{where + " has no \"" + key + "\""};
    }
    return j[key];
}

const json& list(const json& j, const char* key, const std::string& where) {
    const json& l = member(j, key, where);
    if (!l.is_array()) {
        throw Fault{where + "." + key + " expects a list"};
    }
    return l;
}

// The test goes by how the number is written: 3 and -3 pass, while 3.0 is held as floating point
// by the parser and is refused. Limits on the value are left to the caller, as load() does for a
// car's start.
int integer(const json& j, const char* key, const std::string& where) {
    const json& v = member(j, key, where);
    if (!v.is_number_integer()) {
        throw Fault{where + "." + key + " expects a whole number"};
    }
    return v.get<int>();
}

// Extends the path for each part, so a size of two numbers in the third building is reported as
// "buildings[2].size expects a list of 3 numbers".
StressLayout::Box box(const json& j, const std::string& where) {
    return {vec3(member(j, "center", where), where + ".center"),
            vec3(member(j, "size", where), where + ".size")};
}

// json holds floating point as double, so a float is written with its widened value: 0.1f comes
// out as 0.10000000149011612 and reads back as the same float.
json vec(const glm::vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Pads to at least three digits: 7 gives "Building007" and 1000 gives "Building1000". The longest
// prefix used has 8 letters, and with the 20 digits a 64-bit index can reach and the terminator it
// still fits in the buffer.
std::string numbered(const char* prefix, std::size_t i) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%s%03zu", prefix, i);
    return buf;
}

json vecList(const std::vector<glm::vec3>& points) {
    json out = json::array();
    for (const glm::vec3& p : points) {
        out.push_back(vec(p));
    }
    return out;
}

// Walkers and cars float this far above the ground, with no gravity.
constexpr float kFloat = 0.1f;
// Radius and height feed the bake settings as well as the workload's agents and capsules, so the
// mesh is baked for the size of walker that moves on it.
constexpr double kWalkerRadius = 0.4;
constexpr double kWalkerHeight = 1.8;
// Full extents, not half: workloadSceneJson() halves y to get from the car's underside to its
// centre.
const glm::vec3 kCarSize(2.0f, 1.5f, 4.5f);

json navigationSettings() {
    return {{"name", "Navigation"},
            {"components", json::array({{{"type", "NavMeshSettings"},
                                         {"cellSize", 0.3},
                                         {"cellHeight", 0.2},
                                         {"agentRadius", kWalkerRadius},
                                         {"agentHeight", kWalkerHeight},
                                         {"agentMaxClimb", 0.4}}})}};
}

// The static city: the ground and the buildings as static boxes (on `layer` when it is given).
json cityJson(const StressLayout& l, const char* layer) {
    auto staticBox = [layer](const std::string& name, const StressLayout::Box& b) {
        json box = {{"type", "BoxCollider"}, {"size", vec(b.size)}};
        // The key is left out altogether when no layer is given, so the city of sceneJson() names
        // no layer.
        if (layer != nullptr) {
            box["layer"] = layer;
        }
        return json{
            {"name", name}, {"position", vec(b.center)}, {"components", json::array({box})}};
    };
    json buildingList = json::array();
    for (std::size_t i = 0; i < l.buildings.size(); ++i) {
        buildingList.push_back(staticBox(numbered("Building", i), l.buildings[i]));
    }
    return {{"name", "City"},
            {"children", json::array({staticBox("Ground", l.ground),
                                      {{"name", "Buildings"}, {"children", buildingList}}})}};
}

}  // namespace

std::filesystem::path StressLayout::defaultFile() {
    return MP_STRESS_LAYOUT;
}

// The result is built in a local and moved to `out` as the last step, so `out` keeps its old
// contents on failure. `error` is written on failure only, so callers must go by the return value.
// Empty lists are accepted, except for a car's loop.
bool StressLayout::load(const std::filesystem::path& file, StressLayout& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    json doc;
    // A syntax error is reported in the parser's own words. `doc` is declared outside this block
    // because the walk below holds references into it.
    try {
        doc = json::parse(text.str());
    } catch (const json::parse_error& e) {
        error = file.string() + ": " + e.what();
        return false;
    }
    try {
        StressLayout l;
        l.version = integer(doc, "version", "layout");
        const json& seed = member(doc, "seed", "layout");
        // A negative number parses as signed and is refused here, as is 5.0, which parses as
        // floating point. What passes fits the 64-bit field.
        if (!seed.is_number_unsigned()) {
            throw Fault{"layout.seed expects a whole number"};
        }
        l.seed = seed.get<std::uint64_t>();
        l.ground = box(member(doc, "ground", "layout"), "ground");
        const json& buildings = list(doc, "buildings", "layout");
        for (std::size_t i = 0; i < buildings.size(); ++i) {
            l.buildings.push_back(box(buildings[i], "buildings[" + std::to_string(i) + "]"));
        }
        const json& walkers = list(doc, "walkers", "layout");
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const std::string where = "walkers[" + std::to_string(i) + "]";
            Walker w;
            w.start = vec3(member(walkers[i], "start", where), where + ".start");
            const json& points = list(walkers[i], "waypoints", where);
            for (std::size_t k = 0; k < points.size(); ++k) {
                w.waypoints.push_back(
                    vec3(points[k], where + ".waypoints[" + std::to_string(k) + "]"));
            }
            l.walkers.push_back(std::move(w));
        }
        const json& gunners = list(doc, "gunners", "layout");
        for (std::size_t i = 0; i < gunners.size(); ++i) {
            const std::string where = "gunners[" + std::to_string(i) + "]";
            Gunner g;
            g.building = integer(gunners[i], "building", where);
            g.position = vec3(member(gunners[i], "pos", where), where + ".pos");
            const json& phase = member(gunners[i], "phase", where);
            // Whole or fractional numbers both do here, unlike fire_offset_frames, which integer()
            // wants whole.
            if (!phase.is_number()) {
                throw Fault{where + ".phase expects a number"};
            }
            g.phase = phase.get<float>();
            g.fireOffsetFrames = integer(gunners[i], "fire_offset_frames", where);
            l.gunners.push_back(g);
        }
        const json& cars = list(doc, "cars", "layout");
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const std::string where = "cars[" + std::to_string(i) + "]";
            Car c;
            const json& loop = list(cars[i], "loop", where);
            for (std::size_t k = 0; k < loop.size(); ++k) {
                c.loop.push_back(vec3(loop[k], where + ".loop[" + std::to_string(k) + "]"));
            }
            c.start = integer(cars[i], "start", where);
            // With 4 points, starts 0 to 3 pass and 4 is refused; an empty loop has no valid start
            // at all. Both scene writers read loop[start] without looking again, so cars filled in
            // by hand must keep this rule too.
            if (c.loop.empty() || c.start < 0 || c.start >= int(c.loop.size())) {
                throw Fault{where + ".start expects an index into its loop"};
            }
            l.cars.push_back(std::move(c));
        }
        out = std::move(l);
        return true;
    } catch (const Fault& f) {
        error = file.string() + ": " + f.what;
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
    }
    return false;
}

// Names come from list positions, so the fifth walker of the layout is "Walker004"; reordering a
// list in the layout renames its objects.
std::string StressLayout::sceneJson(bool walkerAgents) const {
    json city = cityJson(*this, nullptr);
    json navigation = navigationSettings();
    json walkerList = json::array();
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        json w = {{"name", numbered("Walker", i)}, {"position", vec(walkers[i].start)}};
        if (walkerAgents) {
            // The same radius and height as kWalkerRadius and kWalkerHeight, written out here; a
            // change to those constants does not reach this agent.
            w["components"] = json::array(
                {{{"type", "NavMeshAgent"}, {"speed", 3.5}, {"radius", 0.4}, {"height", 1.8}}});
        }
        walkerList.push_back(std::move(w));
    }
    json gunnerList = json::array();
    for (std::size_t i = 0; i < gunners.size(); ++i) {
        gunnerList.push_back(
            {{"name", numbered("Gunner", i)}, {"position", vec(gunners[i].position)}});
    }
    json carList = json::array();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        carList.push_back({{"name", numbered("Car", i)},
                           {"position", vec(cars[i].loop[std::size_t(cars[i].start)])}});
    }
    json scene = {{"objects", json::array({navigation,
                                           city,
                                           {{"name", "Walkers"}, {"children", walkerList}},
                                           {{"name", "Gunners"}, {"children", gunnerList}},
                                           {{"name", "Traffic"}, {"children", carList}}})}};
    return scene.dump(1);
}

// Starting positions are raised while they are written, but way-points and loops go out at the
// layout's own height. The agent's baseOffset and the driver's rideHeight carry the matching lift,
// so each pair has to change together.
std::string StressLayout::workloadSceneJson() const {
    json walkerList = json::array();
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        json agent = {{"type", "NavMeshAgent"},  {"speed", 3.5},         {"radius", kWalkerRadius},
                      {"height", kWalkerHeight}, {"baseOffset", kFloat}, {"autoBraking", false}};
        json body = {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}};
        // The centre lies half the height, 0.9, above the pivot, so the capsule stands on the
        // pivot instead of being centred on it.
        json capsule = {{"type", "CapsuleCollider"},
                        {"radius", kWalkerRadius},
                        {"height", kWalkerHeight},
                        {"center", json::array({0, kWalkerHeight / 2, 0})},
                        {"layer", "Walker"}};
        json walker = {{"type", "StressWalker"}, {"waypoints", vecList(walkers[i].waypoints)}};
        walkerList.push_back({{"name", numbered("Walker", i)},
                              {"position", vec(walkers[i].start + glm::vec3(0, kFloat, 0))},
                              {"components", json::array({agent, body, capsule, walker})}});
    }
    json gunnerList = json::array();
    for (std::size_t i = 0; i < gunners.size(); ++i) {
        gunnerList.push_back(
            {{"name", numbered("Gunner", i)},
             {"position", vec(gunners[i].position)},
             {"components", json::array({{{"type", "StressGunner"},
                                          {"phase", gunners[i].phase},
                                          {"fireOffsetFrames", gunners[i].fireOffsetFrames}}})}});
    }
    json carList = json::array();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const Car& c = cars[i];
        // 0.1 + 1.5 / 2 = 0.85, which leaves the underside of the box 0.1 above the loop point.
        const float lift = kFloat + kCarSize.y / 2;  // the box's centre above the street
        json body = {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}};
        json box = {{"type", "BoxCollider"}, {"size", vec(kCarSize)}, {"layer", "Vehicle"}};
        json driver = {{"type", "StressCarDriver"},
                       {"loop", vecList(c.loop)},
                       {"start", c.start},
                       {"rideHeight", lift}};
        carList.push_back({{"name", numbered("Car", i)},
                           {"position", vec(c.loop[std::size_t(c.start)] + glm::vec3(0, lift, 0))},
                           {"components", json::array({body, box, driver})}});
    }
    json scene = {{"objects", json::array({navigationSettings(),
                                           cityJson(*this, "World"),
                                           {{"name", "Walkers"}, {"children", walkerList}},
                                           {{"name", "Gunners"}, {"children", gunnerList}},
                                           {{"name", "Traffic"}, {"children", carList}}})}};
    return scene.dump(1);
}

// Nothing here depends on a layout, so it needs no loaded one.
std::string StressLayout::bulletTemplateJson() {
    json body = {{"type", "Rigidbody"},
                 {"useGravity", false},
                 {"drag", 0},
                 {"angularDrag", 0},
                 {"interpolate", false}};
    json sphere = {{"type", "SphereCollider"}, {"radius", 0.1}, {"layer", "Bullet"}};
    json t = {{"name", "StressBullet"},
              {"components", json::array({body, sphere, {{"type", "StressBullet"}}})}};
    return t.dump(1);
}

// Each entry of "ignore" is a pair of layers, and naming a layer twice, as for "Bullet", covers
// contacts within it. Walker with Walker is not listed, so walkers still meet each other. The
// pairs are spelled with array() because nlohmann can read a brace list of pairs that start with a
// string as an object.
std::string StressLayout::layersJson() {
    json l = {{"layers", json::array({"Default", "World", "Walker", "Vehicle", "Bullet"})},
              {"ignore",
               json::array({json::array({"Walker", "Vehicle"}), json::array({"Vehicle", "Vehicle"}),
                            json::array({"Bullet", "Bullet"})})}};
    return l.dump(1);
}

}  // namespace bench
