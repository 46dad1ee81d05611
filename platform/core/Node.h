#pragma once

#include <cstddef>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Object.h"

namespace platform {

class SceneObject;

/// The placement of a scene object: local position, rotation and scale under its parent, with
/// the world transform computed on demand. Forward is +Z, up is +Y, right is +X.
class Node : public Object {
public:
    explicit Node(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void setLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    void setLocalScale(const glm::vec3& s) { localScale_ = s; }
    /// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;
    /// Scale along the object's own axes in world space, ignoring shear.
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& world, const glm::quat& rotation);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;

    void translate(const glm::vec3& delta, bool worldSpace = false);
    /// Rotates by Euler degrees about the local axes (or the world axes).
    void rotate(const glm::vec3& degrees, bool worldSpace = false);
    /// Turns the forward axis toward `target`, keeping `worldUp` as close to up as it can.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    Node* parent() const;
    std::size_t childCount() const;
    Node& child(std::size_t index) const;
    /// A descendant by a path of names ("Main/Player"), inactive children included.
    Node* find(std::string_view path) const;
    /// Moves this node under `parent` (nullptr: a root of its world). With `keepWorld` the world
    /// placement stays where it was; otherwise the local values are kept.
    void setParent(Node* parent, bool keepWorld = true);
    bool isChildOf(const Node& ancestor) const;
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    Node& root();

private:
    SceneObject* owner_;
    glm::vec3 localPosition_{0, 0, 0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1, 1, 1};
};

}  // namespace platform
