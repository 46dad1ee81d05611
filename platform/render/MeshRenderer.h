#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace platform {

/// Draws a mesh at its node's place while its object is active and it is enabled.
///
/// `mesh` is a primitive made in code ("box", "plane", "cylinder", "sphere", "capsule"; sizes in
/// Primitives.h) or a glTF 2.0 model from content/models ("model:car.glb"). The surface colour is
/// `color` times the material's colour (times a model part's own colour); the texture is the
/// material's main texture when a material is named, else `texture` (a model part with its own
/// picture keeps it unless one of those is set). Textures are names under content/textures
/// ("road" finds road.png; "skins/rider_1.jpg" names the file exactly) or a camera's target
/// texture.
///
/// Scene file:
///
///     {"type": "MeshRenderer", "mesh": "box", "color": [0.8, 0.2, 0.2, 1]}
///     {"type": "MeshRenderer", "mesh": "plane", "texture": "asphalt", "tiling": [4, 40]}
///     {"type": "MeshRenderer", "mesh": "model:rider.glb", "material": "RiderSkin",
///      "castShadows": true}
///     {"type": "MeshRenderer", "mesh": "model:street.glb", "navigationStatic": true}
///
/// A colour with alpha below 1 is drawn blended, after the opaque objects.
///
/// A skinned glTF model is drawn bent by its joints: a ClipAnimation or ParameterAnimation on
/// this object (or above it) poses it; without one it shows its rest pose.
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    glm::vec4 color{1, 1, 1, 1};
    std::string texture;
    MaterialRef material;
    /// Multiplies the texture coordinates (with the material's tiling).
    glm::vec2 tiling{1, 1};
    bool castShadows = true;
    bool receiveShadows = true;
    /// Part of the scenery agents walk on or around: the scene's navigation bake reads this
    /// mesh's triangles as it reads static colliders.
    bool navigationStatic = false;

    /// For a skinned model: the joint matrices of its skins end to end (ModelRig::Skin's
    /// firstJoint), from the model's bind space to this object's space. The animation module
    /// writes them before each drawn frame; left empty (or of another size) the model is drawn
    /// in its rest pose. Not a field: never read from files nor copied with templates.
    std::vector<glm::mat4> jointMatrices;

    /// Drawing bookkeeping, not fields: where the renderer last drew it, and for how many frames
    /// (up to a few dozen) it had stayed there, so that the shadows of what stands still are
    /// kept from frame to frame.
    glm::mat4 drawnWorld{0};
    std::uint32_t stillFrames = 0;

    /// The colour and texture this renderer draws with, after its material.
    glm::vec4 effectiveColor() const;
    const std::string& effectiveTexture() const;
    /// Texture coordinate scale (xy) and offset (zw).
    glm::vec4 uvTransform() const;

    /// Whether `mesh` names something drawable; otherwise `why` says what is accepted.
    static bool validMesh(std::string_view mesh, std::string* why = nullptr);

    /// Reports a mesh name that can never draw, once, when the object wakes.
    void awake() override;

    static void describe(TypeInfo<MeshRenderer>& t);
};

}  // namespace platform
