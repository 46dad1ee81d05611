#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class btConvexShape;

namespace platform {

class PhysicsModule;
struct ColliderEntry;

/// Moves character capsules by sweeping them through the Bullet world (convexSweepTest) and
/// sliding along what they hit. One move runs up to three passes, the way a walking character
/// needs them:
///   up    the upward part of the move (and, when stepping, the step height),
///   side  the horizontal part, sliding along walls (a wall's normal is laid flat, so that
///         pushing into a steep slope never lifts the character),
///   down  the downward part (and the step height again), finding the ground.
/// A move first runs without stepping; only when a wall stopped the side pass is it tried again
/// with the step, and the step is kept when it lands on walkable ground further on. The capsule
/// keeps `skinWidth` away from what it touches, which keeps the next sweep from starting inside
/// it; a capsule that starts overlapping something (placed there, or something moved into it)
/// is pushed out first.
class CharacterMotor {
public:
    explicit CharacterMotor(PhysicsModule& module) : module_(module) {}

    /// Moves the character of `entry` by `delta` and returns its collision flags.
    std::uint32_t move(ColliderEntry& entry, const glm::vec3& delta);

private:
    struct Hit {
        bool hit = false;
        float fraction = 1;
        glm::vec3 point{0};
        glm::vec3 normal{0};
        ColliderEntry* collider = nullptr;
    };
    struct Touch {
        ColliderEntry* collider;
        glm::vec3 point;
        glm::vec3 normal;
    };
    struct Attempt {
        glm::vec3 position{0};
        std::uint32_t flags = 0;
        bool sideBlocked = false;
        std::vector<Touch> touches;
    };

    Hit sweep(ColliderEntry& entry, const glm::vec3& from, const glm::vec3& to);
    void run(ColliderEntry& entry, const glm::vec3& start, const glm::vec3& delta, float stepUp,
             Attempt& out);
    glm::vec3 slide(ColliderEntry& entry, glm::vec3 position, const glm::vec3& motion, bool side,
                    Attempt& out);
    void note(Attempt& out, const Hit& hit, bool side, const glm::vec3& motion);
    glm::vec3 recover(ColliderEntry& entry, glm::vec3 position);

    PhysicsModule& module_;
    // Reused from move to move; a move's hits are copied out before anyone hears of them.
    Attempt plain_;
    Attempt stepped_;
    float skin_ = 0.02f;
    float cosSlope_ = 0.7f;
};

}  // namespace platform
