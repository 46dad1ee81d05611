#pragma once

// Internal to platform/physics: the ray test behind the ray queries.

#include <btBulletCollisionCommon.h>

namespace platform {

/// Bullet's ray test with boxes met exactly. Bullet meets every convex shape with an iterative
/// convex cast, which stops short of a large box's face (millimetres to centimetres on a 1.2 km
/// ground, metres along a grazing ray) and in its GJK form now and then misses the box
/// altogether. Here a box (alone or a child of a compound) is met by a slab test in its own
/// frame, exact to a float's precision and cheaper than the cast; every other shape goes
/// through Bullet as before. The callback sees what btCollisionWorld::rayTest would give it:
/// the same filtering, fractions along from→to, world normals, and the compound child's index
/// as the hit's triangle index. A ray that starts inside a box does not hit it, as in Bullet.
class ExactRayTest {
public:
    static void run(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& callback);
};

}  // namespace platform
