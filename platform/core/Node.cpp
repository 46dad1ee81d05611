/*
 * Stores a placement relative to the parent and works out world values by walking up the parent
 * chain whenever they are asked for. Nothing is cached, so moving a parent needs no update of its
 * children, and the cost of a world query grows with depth. World setters go the other way,
 * turning the wanted value into a local one through the parent's current placement. The tree
 * itself lives in SceneObject, which owns the children; the hierarchy methods here reach it
 * through the owner.
 */
#include "platform/core/Node.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {
namespace {

// The rightmost factor acts first. toEulerDegrees reads its angles out of this exact product, so a
// change of order here has to be made there too.
glm::quat fromEulerDegrees(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 toEulerDegrees(const glm::quat& q) {
    // Inverse of fromEulerDegrees (Y * X * Z).
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    // Rounding can push the value slightly past 1, where asin would return NaN.
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Past this limit, within about 0.8 degrees of straight up or down, yaw and roll turn about
    // nearly the same axis and the terms used here shrink towards zero. The other branch sets roll
    // to 0 and gives the whole turn to yaw.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0) {
            // Brings negative angles up by a full turn, so -30 is reported as 330.
            d[i] += 360.0f;
        }
    }
    return d;
}

// Most parents are groups that sit at the origin unturned (City/Buildings, Traffic): their
// rotation is skipped, which gives the same numbers for a fraction of the work.
bool turns(const glm::quat& q) {
    // The comparison is exact on purpose: a rotation that is merely close to none must still be
    // applied, or the results would shift.
    return q.w != 1 || q.x != 0 || q.y != 0 || q.z != 0;
}

}  // namespace

glm::vec3 Node::localEulerAngles() const {
    return toEulerDegrees(localRotation_);
}

void Node::setLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = fromEulerDegrees(degrees);
}

// Scale acts on a point first, then rotation, then translation. transformPoint() follows the same
// order and has to stay in step with it.
glm::mat4 Node::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Node::worldMatrix() const {
    glm::mat4 m = localMatrix();
    for (const Node* p = parent(); p != nullptr; p = p->parent()) {
        m = p->localMatrix() * m;
    }
    return m;
}

glm::vec3 Node::position() const {
    const Node* p = parent();
    // A node's own rotation and scale do not move its origin, so the walk starts at the parent.
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

glm::quat Node::rotation() const {
    glm::quat q = localRotation_;
    for (const Node* p = parent(); p != nullptr; p = p->parent()) {
        if (turns(p->localRotation_)) {
            q = p->localRotation_ * q;
        }
    }
    return q;
}

glm::vec3 Node::eulerAngles() const {
    return toEulerDegrees(rotation());
}

// Multiplies scales axis by axis and leaves out the rotations between levels, so under a turned
// parent with uneven scale it is an approximation.
glm::vec3 Node::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Node* p = parent(); p != nullptr; p = p->parent()) {
        s *= p->localScale_;
    }
    return s;
}

void Node::setPosition(const glm::vec3& world) {
    const Node* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

void Node::setRotation(const glm::quat& world) {
    const Node* p = parent();
    const glm::quat parentRotation = p ? p->rotation() : glm::quat(1, 0, 0, 0);
    // Solves parentRotation * local = world for local. Normalizing keeps rounding errors from
    // building up when a rotation is read and set again many times.
    localRotation_ =
        glm::normalize(turns(parentRotation) ? glm::inverse(parentRotation) * world : world);
}

void Node::setEulerAngles(const glm::vec3& degrees) {
    setRotation(fromEulerDegrees(degrees));
}

void Node::setPositionAndRotation(const glm::vec3& world, const glm::quat& rotation) {
    setPosition(world);
    setRotation(rotation);
}

// Points go through each placement in turn (scale, rotation, translation) rather than through
// composed 4×4 matrices: the same transform, a fraction of the arithmetic, and no matrix
// inverse on the way back. Game code reads and writes positions of parented nodes every frame.
glm::vec3 Node::transformPoint(const glm::vec3& local) const {
    glm::vec3 p = local;
    for (const Node* n = this; n != nullptr; n = n->parent()) {
        p *= n->localScale_;
        if (turns(n->localRotation_)) {
            p = n->localRotation_ * p;
        }
        p = n->localPosition_ + p;
    }
    return p;
}

glm::vec3 Node::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

// Recurses to the root first, then undoes one level at a time on the way back: translation,
// rotation, scale. Under an unturned root at x = 10 with scale 2, world x = 14 becomes (14 - 10) /
// 2 = 2. The scale must be non-zero on each axis because of the division.
glm::vec3 Node::inverseTransformPoint(const glm::vec3& world) const {
    const Node* p = parent();
    glm::vec3 v = (p ? p->inverseTransformPoint(world) : world) - localPosition_;
    if (turns(localRotation_)) {
        v = glm::inverse(localRotation_) * v;
    }
    return v / localScale_;
}

glm::vec3 Node::inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

void Node::translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so a step of 1 covers one world unit whatever the
    // node's scale.
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Node::rotate(const glm::vec3& degrees, bool worldSpace) {
    glm::quat r = fromEulerDegrees(degrees);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; the other branch multiplies on the
        // right, which turns about the node's own axes and needs no parent.
        setRotation(r * rotation());
    } else {
        localRotation_ = glm::normalize(localRotation_ * r);
    }
}

void Node::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target within a millionth of a unit gives no usable direction, and normalizing a zero
    // vector would give NaN. The rotation is left as it was.
    if (glm::dot(dir, dir) < 1e-12f) {
        return;
    }
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // When up runs almost along the view direction their cross product nearly vanishes, so another
    // axis stands in. Looking straight up with the default up gives dir.y = 1, and Z is used.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) {
        up = std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    }
    // Basis with +Z along dir.
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    // Both inputs are unit length and at right angles, so the result needs no normalizing.
    glm::vec3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    setRotation(glm::quat_cast(basis));
}

Node* Node::parent() const {
    return owner_->parent_ ? &owner_->parent_->node_ : nullptr;
}

std::size_t Node::childCount() const {
    return owner_->children_.size();
}

// The index is passed on unchecked and must be below childCount().
Node& Node::child(std::size_t index) const {
    return owner_->children_[index]->node_;
}

Node* Node::find(std::string_view path) const {
    SceneObject* o = owner_->find(path);
    return o ? &o->node_ : nullptr;
}

void Node::setParent(Node* parent, bool keepWorld) {
    SceneObject& self = *owner_;
    if (parent == this->parent()) {
        return;
    }
    // World values must be read before detaching, while the old parent chain still stands.
    glm::vec3 pos = position();
    glm::quat rot = rotation();
    glm::vec3 scale = lossyScale();
    // Holds ownership between leaving the old place and entering the new one, so the object stays
    // alive during the move.
    std::unique_ptr<SceneObject> owned;
    if (self.parent_ != nullptr) {
        owned = self.parent_->detachChild(self);
    } else if (self.world_ != nullptr) {
        owned = self.world_->detachRoot(self);
    }
    if (!owned) {
        return;  // a detached root has nobody to take it from; its owner keeps it
    }
    if (parent != nullptr) {
        parent->owner_->addChild(std::move(owned));
    } else if (self.world_ != nullptr) {
        self.world_->adoptRoot(std::move(owned));
    }
    // Runs after the node is attached, because the setters convert through the new parent. A world
    // scale of 6 under a parent of scale 2 is stored as 3.
    if (keepWorld) {
        setPosition(pos);
        setRotation(rot);
        glm::vec3 parentScale = this->parent() ? this->parent()->lossyScale() : glm::vec3(1);
        localScale_ = scale / parentScale;
    }
}

bool Node::isChildOf(const Node& ancestor) const {
    // The walk starts at the node itself, so a node counts as a child of itself.
    for (const Node* p = this; p != nullptr; p = p->parent()) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t Node::siblingIndex() const {
    // Roots have no sibling list here: they report 0, and setSiblingIndex() leaves them where they
    // are.
    if (owner_->parent_ == nullptr) {
        return 0;
    }
    const auto& list = owner_->parent_->children_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == owner_) {
            return i;
        }
    }
    return 0;
}

void Node::setSiblingIndex(std::size_t index) {
    if (owner_->parent_ == nullptr) {
        return;
    }
    auto& list = owner_->parent_->children_;
    std::size_t from = siblingIndex();
    if (index >= list.size()) {
        index = list.size() - 1;
    }
    auto moved = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // The index is a place in the finished list, since the node was taken out first. Moving A to 2
    // in A B C D leaves B C D, then gives B C A D. An index past the end was lowered to the last
    // place above.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
}

Node& Node::root() {
    return owner_->root().node_;
}

}  // namespace platform
