#pragma once

#include <string_view>

namespace platform {

/// The renderer's shader texts, without their version line (GlShader adds it). They keep to
/// what GLSL 3.30 core and GLSL ES 3.00 both accept: explicit attribute and output locations,
/// float uniforms instead of bools, no uniform blocks, no texture-size queries.
struct ShaderSources {
    /// Lit, textured, fogged and shadowed surfaces; per-instance matrices and colours. With
    /// kSkinned in front, the vertex shaders bend skinned parts by their joints.
    static const std::string_view kLitVertex;
    static const std::string_view kLitFragment;
    /// Depth only, into the shadow map.
    static const std::string_view kShadowVertex;
    static const std::string_view kShadowFragment;
    /// Camera-facing particle quads (turned, or stretched along their motion), fogged, drawn
    /// with premultiplied alpha so see-through and additive particles share one blend state.
    static const std::string_view kParticleVertex;
    static const std::string_view kParticleFragment;
    /// Put in front of a vertex shader's text for its skinned variant.
    static const std::string_view kSkinned;
    /// Joints one skinned draw takes (the size of the joint uniform array).
    static constexpr int kMaxJoints = 64;
};

}  // namespace platform
