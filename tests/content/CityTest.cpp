// The five cities (content/scenes/cities/cityN.json) as the level scenes take them in: each
// loads without a complaint, its streets bake into one navigation mesh that carries every route
// the actors drive, walk or patrol, the rider starts on a carriageway, nothing built stands in a
// street, the air corridor is clear, and a second load takes the mesh from the cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "helpers/TestEngine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavigationModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/MeshRenderer.h"

namespace {

using platform::NavPathStatus;
using platform::SceneObject;

std::filesystem::path content() {
    return std::filesystem::path(MP_SOURCE_DIR) / "content";
}

std::filesystem::path cityFile(int n) {
    return content() / "scenes" / "cities" / ("city" + std::to_string(n) + ".json");
}

// A street surface or a footprint seen from above: a rectangle (centre, two half axes) or a
// disc (centre, radius).
struct Area {
    glm::vec2 centre{0};
    glm::vec2 u{0}, v{0};  // half axes; both zero for a disc
    float radius = 0;
    std::string path;

    bool disc() const { return radius > 0; }
    bool contains(glm::vec2 p, float margin) const {
        glm::vec2 d = p - centre;
        if (disc()) {
            return glm::length(d) <= radius + margin;
        }
        const float lu = glm::length(u), lv = glm::length(v);
        return std::abs(glm::dot(d, u / lu)) <= lu + margin &&
               std::abs(glm::dot(d, v / lv)) <= lv + margin;
    }
    std::vector<glm::vec2> corners() const {
        return {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    }
};

glm::vec2 flat(const glm::vec3& p) {
    return {p.x, p.z};
}

// Whether two areas overlap by more than `margin` (separating axes; a disc as its square when
// tested against a rectangle's axes and by its distance to the rectangle otherwise).
bool overlaps(const Area& a, const Area& b, float margin) {
    if (a.disc() && b.disc()) {
        return glm::length(a.centre - b.centre) < a.radius + b.radius - margin;
    }
    if (a.disc() || b.disc()) {
        const Area& d = a.disc() ? a : b;
        const Area& r = a.disc() ? b : a;
        glm::vec2 off = d.centre - r.centre;
        const float lu = glm::length(r.u), lv = glm::length(r.v);
        glm::vec2 local(std::clamp(glm::dot(off, r.u / lu), -lu, lu),
                        std::clamp(glm::dot(off, r.v / lv), -lv, lv));
        glm::vec2 nearest = r.centre + r.u / lu * local.x + r.v / lv * local.y;
        return glm::length(nearest - d.centre) < d.radius - margin;
    }
    for (const Area* s : {&a, &b}) {
        for (glm::vec2 axis : {s->u, s->v}) {
            axis = glm::normalize(axis);
            auto range = [&](const Area& r) {
                float lo = 1e30f, hi = -1e30f;
                for (glm::vec2 c : r.corners()) {
                    lo = std::min(lo, glm::dot(c, axis));
                    hi = std::max(hi, glm::dot(c, axis));
                }
                return std::pair(lo, hi);
            };
            auto [alo, ahi] = range(a);
            auto [blo, bhi] = range(b);
            if (ahi <= blo + margin || bhi <= alo + margin) {
                return false;
            }
        }
    }
    return true;
}

void visit(const SceneObject& o, const std::function<void(const SceneObject&)>& fn) {
    fn(o);
    for (const auto& c : o.children()) {
        visit(*c, fn);
    }
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The surfaces under City/Roads: "Road..." carriageways and "Walk..." pavements and plazas.
struct Streets {
    std::vector<Area> roads;
    std::vector<Area> walks;
    std::vector<Area> plazas;

    bool onRoad(glm::vec2 p, float margin = 0.01f) const {
        return std::any_of(roads.begin(), roads.end(),
                           [&](const Area& a) { return a.contains(p, margin); });
    }
    bool onStreet(glm::vec2 p, float margin = 0.01f) const {
        auto in = [&](const std::vector<Area>& set) {
            return std::any_of(set.begin(), set.end(),
                               [&](const Area& a) { return a.contains(p, margin); });
        };
        return in(roads) || in(walks) || in(plazas);
    }
};

Area surfaceArea(const SceneObject& o, const platform::MeshRenderer& r) {
    const glm::mat4 m = o.node().worldMatrix();
    Area a;
    a.path = o.path();
    a.centre = flat(glm::vec3(m[3]));
    if (r.mesh == "cylinder") {
        a.radius = 0.5f * glm::length(glm::vec3(m[0]));
    } else {
        // The plane primitive is 10 m square.
        a.u = flat(glm::vec3(m[0])) * 5.0f;
        a.v = flat(glm::vec3(m[2])) * 5.0f;
    }
    return a;
}

Streets streetsOf(const SceneObject& roads) {
    Streets s;
    visit(roads, [&](const SceneObject& o) {
        const auto* r = o.getComponent<platform::MeshRenderer>();
        if (r == nullptr) {
            return;
        }
        if (startsWith(o.name(), "Road")) {
            s.roads.push_back(surfaceArea(o, *r));
        } else if (startsWith(o.name(), "Walk")) {
            const bool plaza = o.parent() != nullptr && o.parent()->name() == "Plazas";
            (plaza ? s.plazas : s.walks).push_back(surfaceArea(o, *r));
        }
    });
    return s;
}

// Footprints of the box colliders under `root` (the scenery only turns about the vertical).
std::vector<Area> footprints(const SceneObject& root) {
    std::vector<Area> out;
    visit(root, [&](const SceneObject& o) {
        for (const auto* box : o.getComponents<platform::BoxCollider>()) {
            const glm::mat4 m = o.node().worldMatrix();
            Area a;
            a.path = o.path();
            a.centre = flat(glm::vec3(m * glm::vec4(box->center, 1)));
            a.u = flat(glm::vec3(m[0])) * box->size.x * 0.5f;
            a.v = flat(glm::vec3(m[2])) * box->size.z * 0.5f;
            out.push_back(a);
        }
    });
    return out;
}

std::vector<glm::vec3> pointsOf(const SceneObject& route) {
    std::vector<glm::vec3> out;
    for (const auto& c : route.children()) {
        out.push_back(glm::vec3(c->node().worldMatrix()[3]));
    }
    return out;
}

glm::vec3 placeOf(const SceneObject& o) {
    return glm::vec3(o.node().worldMatrix()[3]);
}

std::vector<const SceneObject*> childrenNamed(const SceneObject& parent, const char* prefix) {
    std::vector<const SceneObject*> out;
    for (const auto& c : parent.children()) {
        if (startsWith(c->name(), prefix)) {
            out.push_back(c.get());
        }
    }
    return out;
}

class CityTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string error;
        since_ = platform::Log::capturedTotal();
        ASSERT_TRUE(e_->scenes().loadFileNow(cityFile(GetParam()), error)) << error;
        city_ = e_->world().findPath("City");
        routes_ = e_->world().findPath("Routes");
        ASSERT_NE(city_, nullptr);
        ASSERT_NE(routes_, nullptr);
        ASSERT_NE(city_->find("Roads"), nullptr);
        streets_ = streetsOf(*city_->find("Roads"));
    }

    platform::NavigationModule& nav() { return *e_->module<platform::NavigationModule>(); }

    const SceneObject& route(const char* path) {
        const SceneObject* o = routes_->find(path);
        if (o == nullptr) {
            ADD_FAILURE() << "city" << GetParam() << " has no Routes/" << path;
            return *routes_;
        }
        return *o;
    }

    // Every consecutive pair of `points` joined by a complete path that keeps to the streets.
    void expectWalkable(const std::string& what, const std::vector<glm::vec3>& points) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            platform::NavPath path = nav().findPath(points[i - 1], points[i]);
            ASSERT_EQ(path.status, NavPathStatus::Complete)
                << what << ": no path from way-point " << i << " to " << i + 1;
            for (const glm::vec3& c : path.corners) {
                EXPECT_TRUE(streets_.onStreet(flat(c), 1.0f))
                    << what << ": the path from way-point " << i << " leaves the streets at ("
                    << c.x << ", " << c.z << ")";
            }
        }
    }

    test::TestEngine e_{content(), true};
    std::size_t since_ = 0;
    SceneObject* city_ = nullptr;
    SceneObject* routes_ = nullptr;
    Streets streets_;
};

TEST_P(CityTest, LoadsWithoutAComplaintAndItsSecondLoadTakesTheCachedMesh) {
    for (const auto& line : platform::Log::capturedSince(since_)) {
        EXPECT_EQ(line.level, platform::LogLevel::Info) << line.text;
    }
    ASSERT_TRUE(nav().hasNavMesh());
    EXPECT_FALSE(nav().meshFromCache());
    const int polygons = nav().polygonCount();

    std::string error;
    ASSERT_TRUE(e_->scenes().loadFileNow(cityFile(GetParam()), error)) << error;
    EXPECT_TRUE(nav().meshFromCache());
    EXPECT_EQ(nav().polygonCount(), polygons);
    // The scene reads like an editor's outline: every group where the level tool looks.
    for (const char* group : {"Ground", "Roads", "Buildings", "Props", "Landmarks"}) {
        EXPECT_NE(e_->world().findPath(std::string("City/") + group), nullptr) << group;
    }
    EXPECT_NE(e_->world().findPath("Sun"), nullptr);
    EXPECT_NE(e_->world().findPath("Navigation"), nullptr);
}

TEST_P(CityTest, HoldsTheRoutesTheActorsNeed) {
    auto count = [&](const char* prefix) { return childrenNamed(*routes_, prefix).size(); };
    EXPECT_GE(count("Gangster"), 3u);
    EXPECT_LE(count("Gangster"), 4u);
    EXPECT_GE(count("Traffic"), 4u);
    EXPECT_LE(count("Traffic"), 8u);
    const std::size_t posts = childrenNamed(route("Gunmen"), "Post").size();
    EXPECT_GE(posts, 3u);
    EXPECT_LE(posts, 6u);
    EXPECT_GE(route("Obstacles").childCount(), 3u);
    const std::size_t walk = route("AnimationChase/RobbersWalk").childCount();
    EXPECT_GE(walk, 3u);
    EXPECT_LE(walk, 4u);
    EXPECT_GE(route("AnimationChase/CarChase").childCount(), 4u);
    EXPECT_NE(routes_->find("AnimationChase/GetawayCar"), nullptr);
    EXPECT_NE(routes_->find("RiderStart"), nullptr);
    // The downtown arrest ends with the prisoner's walk to the van; the tower level is flown.
    EXPECT_EQ(routes_->find("Walker") != nullptr, GetParam() == 2);
    EXPECT_EQ(routes_->find("Flight") != nullptr, GetParam() == 5);
    // Every route object stands on its first way-point (the traffic cars count it as one).
    visit(*routes_, [&](const SceneObject& o) {
        if (o.childCount() > 0 && o.child(0).name() == "P1") {
            EXPECT_LT(glm::length(placeOf(o) - placeOf(o.child(0))), 1e-3f) << o.path();
        }
    });
}

TEST_P(CityTest, EveryRouteIsDrivenOrWalkedOnOneConnectedStreetNetwork) {
    const glm::vec3 start = placeOf(route("RiderStart"));
    EXPECT_TRUE(streets_.onRoad(flat(start))) << "the rider starts off the carriageway";

    std::vector<std::pair<std::string, std::vector<glm::vec3>>> driven, walked;
    for (const char* prefix : {"Gangster", "Traffic"}) {
        for (const SceneObject* r : childrenNamed(*routes_, prefix)) {
            driven.emplace_back(r->name(), pointsOf(*r));
        }
    }
    driven.emplace_back("CarChase", pointsOf(route("AnimationChase/CarChase")));
    driven.emplace_back("Obstacles", pointsOf(route("Obstacles")));
    for (const SceneObject* r : childrenNamed(route("Gunmen"), "Post")) {
        walked.emplace_back(r->name(), pointsOf(*r));
    }
    walked.emplace_back("RobbersWalk", pointsOf(route("AnimationChase/RobbersWalk")));
    if (const SceneObject* w = routes_->find("Walker")) {
        walked.emplace_back("Walker", pointsOf(*w));
    }

    for (auto* set : {&driven, &walked}) {
        for (const auto& [name, points] : *set) {
            ASSERT_FALSE(points.empty()) << name;
            for (const glm::vec3& p : points) {
                if (set == &driven) {
                    EXPECT_TRUE(streets_.onRoad(flat(p)))
                        << name << ": (" << p.x << ", " << p.z << ") is off the carriageway";
                } else {
                    EXPECT_TRUE(streets_.onStreet(flat(p)))
                        << name << ": (" << p.x << ", " << p.z << ") is off the streets";
                }
                auto onMesh = nav().samplePosition(p, 1.0f);
                ASSERT_TRUE(onMesh.has_value())
                    << name << ": (" << p.x << ", " << p.z << ") is off the navigation mesh";
                EXPECT_LT(glm::length(flat(*onMesh) - flat(p)), 0.6f) << name;
            }
            // One network: the rider's start reaches every route.
            EXPECT_EQ(nav().findPath(start, points.front()).status, NavPathStatus::Complete)
                << name << " cannot be reached from the rider's start";
            if (name != "Obstacles") {
                expectWalkable(name, points);
            }
        }
    }
}

TEST_P(CityTest, NothingBuiltStandsInAStreet) {
    std::vector<Area> built = footprints(*city_->find("Buildings"));
    const std::vector<Area> landmarks = footprints(*city_->find("Landmarks"));
    ASSERT_GE(built.size(), 40u);
    for (const Area& b : built) {
        for (const auto* set : {&streets_.roads, &streets_.walks, &streets_.plazas}) {
            for (const Area& s : *set) {
                EXPECT_FALSE(overlaps(b, s, 0.05f)) << b.path << " stands in " << s.path;
            }
        }
    }
    // Landmarks may stand on their plazas, never on a carriageway or a pavement.
    for (const Area& b : landmarks) {
        for (const auto* set : {&streets_.roads, &streets_.walks}) {
            for (const Area& s : *set) {
                EXPECT_FALSE(overlaps(b, s, 0.05f)) << b.path << " stands in " << s.path;
            }
        }
    }
    // Street furniture stands on the pavements, never on a carriageway.
    for (const Area& p : footprints(*city_->find("Props"))) {
        for (const Area& s : streets_.roads) {
            EXPECT_FALSE(overlaps(p, s, 0.02f)) << p.path << " stands in " << s.path;
        }
    }
    // The scenery is on the layers the game expects: buildings are World, ground is Ground.
    visit(*city_, [&](const SceneObject& o) {
        for (const auto* box : o.getComponents<platform::BoxCollider>()) {
            const bool ground = o.parent() != nullptr && o.parent()->name() == "Ground";
            EXPECT_EQ(box->layer.str(), ground ? "Ground" : "World") << o.path();
        }
    });
}

TEST_P(CityTest, TheStreetsAreClosedAllRound) {
    // Behind every building (its front faces the street) lies ground that no route may reach:
    // if a gap let a path through, cars would cut across the blocks.
    const glm::vec3 start = placeOf(route("RiderStart"));
    int behind = 0;
    for (const auto& b : city_->find("Buildings")->children()) {
        const std::string& name = b->name();
        if (startsWith(name, "Wall") || startsWith(name, "Hedge") || startsWith(name, "Quay")) {
            continue;
        }
        const glm::mat4 m = b->node().worldMatrix();
        const glm::vec3 back = glm::normalize(glm::vec3(m[2]));
        const auto* box = b->getComponent<platform::BoxCollider>();
        ASSERT_NE(box, nullptr) << b->path();
        const float depth = box->size.z * glm::length(glm::vec3(m[2])) * 0.5f;
        const glm::vec3 centre(m * glm::vec4(box->center, 1));
        const glm::vec3 p = glm::vec3(centre.x, 0, centre.z) - back * (depth + 1.5f);
        if (streets_.onStreet(flat(p), 3.0f)) {
            continue;  // a thin block: the next street runs right behind it
        }
        ++behind;
        // A query moves its ends onto the nearest polygon it overlaps, which may be the street
        // in front: only a path that ends at the point itself has reached it.
        platform::NavPath path = nav().findPath(start, p);
        const bool reached = path.status == NavPathStatus::Complete &&
                             glm::length(flat(path.corners.back()) - flat(p)) < 1.0f;
        EXPECT_FALSE(reached) << "the ground behind " << b->path() << " at (" << p.x << ", " << p.z
                              << ") is reached from the streets";
    }
    EXPECT_GE(behind, 20);
}

// The flying level's city.
class FlownCityTest : public CityTest {};

TEST_P(FlownCityTest, TheAirCorridorIsClearOfEveryBuilding) {
    const SceneObject* flight = routes_->find("Flight");
    ASSERT_NE(flight, nullptr);
    std::vector<glm::vec3> points = pointsOf(*flight);
    ASSERT_GE(points.size(), 6u);
    auto* physics = e_->module<platform::PhysicsModule>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 a = points[i];
        const glm::vec3 b = points[(i + 1) % points.size()];
        EXPECT_GE(a.y, 30.0f);
        EXPECT_LE(a.y, 80.0f);
        glm::vec3 d = b - a;
        platform::RaycastHit hit;
        // An aircraft's half span of clearance all along the leg.
        EXPECT_FALSE(physics->sphereCast(a, 6.0f, glm::normalize(d), glm::length(d), &hit))
            << "the leg from flight point " << i + 1 << " hits "
            << (hit.object ? hit.object->path() : std::string("something"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cities, CityTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return "city" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Cities, FlownCityTest, ::testing::Values(5),
                         [](const auto& info) { return "city" + std::to_string(info.param); });

}  // namespace
