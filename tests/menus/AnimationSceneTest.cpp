#include "menus/MenuFixture.h"
#include "menus/AnimationManager.h"
#include "menus/AnimationScene.h"
#include "world/NavMeshMovement.h"
#include "platform/core/Node.h"
#include "platform/packages/CarController.h"

using test::MenuFixture;
namespace {
using AnimationSceneTest = MenuFixture;

TEST_F(AnimationSceneTest, Explore) {
    for (int k = 1; k <= 5; ++k) {
        game::LevelSelection::LevelSelect = k;
        game::MissionSelection::MissionSelect = 1;
        go("AnimationScene");
        std::string c = "Animations/Chase" + std::to_string(k);
        double t = 0;
        bool reached = false;
        for (int i = 0; i < 60 * 14 && scene() == "AnimationScene"; ++i) {
            e->step();
            t += 1.0 / 60;
            if (!reached && game::NavMeshMovement::isReached) {
                reached = true;
                printf("k=%d reached at %.2f\n", k, t);
            }
            if (i % 60 == 0 && scene() == "AnimationScene") {
                auto* car = find(c + "/Cars/Getaway");
                auto* bike = find(c + "/Cars/PoliceBike");
                auto* r = find("Robbers/Chase" + std::to_string(k) + "/Robber1");
                auto p = car->node().position(), b = bike->node().position(),
                     rp = r->node().position();
                printf(" t=%.1f car %.1f %.1f %.1f  bike %.1f %.2f %.1f (up %.2f) robber %.1f %.1f %.1f\n",
                       t, p.x, p.y, p.z, b.x, b.y, b.z, bike->node().up().y, rp.x, rp.y, rp.z);
            }
        }
        printf("k=%d ended at %.2f in %s\n", k, t, scene().c_str());
    }
}
}  // namespace
