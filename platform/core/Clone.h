#pragma once

#include <memory>

namespace platform {

class SceneObject;

/// A detached copy of `original` and its children: names, tags, active flags, placement, and
/// every component with its registered fields. References that point into the copied tree are
/// turned to the copy; others are kept. Components of types without a default constructor are
/// left out with a log line.
std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original);

}  // namespace platform
