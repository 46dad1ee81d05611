#pragma once

#include <string>
#include <string_view>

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
