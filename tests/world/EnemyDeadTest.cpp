// The enemy aircraft's death hook, called as the aircraft kit calls it.
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "world/EnemyDead.h"
#include "world/WorldFixture.h"

namespace {

// Stands in for the aircraft controls while the rider-controls code that defines them is not
// part of the game yet; once it is, the real one is used.
class PlayerControllerStandIn : public platform::Component {};

const platform::TypeDesc& playerController() {
    auto& registry = platform::TypeRegistry::instance();
    if (const platform::TypeDesc* real = registry.find("PlayerController")) {
        return *real;
    }
    return registry.add<PlayerControllerStandIn>("PlayerController");
}

class EnemyDeadTest : public test::WorldFixture {};

TEST_F(EnemyDeadTest, SaysYesOnlyWhenThePlayersAircraftDealtTheLastHit) {
    load("aim");
    platform::SceneObject& enemy = e->world().createObject("EnemyPlane");
    auto& hook = enemy.addComponent<game::EnemyDead>();
    platform::SceneObject& ace = e->world().createObject("PlayerPlane");
    ace.addComponent(playerController());
    platform::SceneObject& wingman = e->world().createObject("Wingman");
    wingman.addChild(std::make_unique<platform::SceneObject>("Cockpit"))
        .addComponent(playerController());
    platform::SceneObject& other = e->world().createObject("OtherEnemy");

    struct Case {
        platform::SceneObject* killer;
        int yes;
    };
    int said = 0;
    for (Case c : {Case{nullptr, 0}, Case{&other, 0}, Case{&ace, 1}, Case{&wingman, 1}}) {
        hook.OnDead(c.killer);
        said += c.yes;
        EXPECT_EQ(logLines("Yes"), said) << (c.killer ? c.killer->name() : "nobody");
    }
    EXPECT_TRUE(enemy.activeSelf()) << "nothing else happens";
}

}  // namespace
