#pragma once

#include <string_view>

namespace platform {

/// The renderer's shader texts, without their version line (GlShader adds it). They keep to
/// what GLSL 3.30 core and GLSL ES 3.00 both accept: explicit attribute and output locations,
/// float uniforms instead of bools, no uniform blocks, no texture-size queries.
struct ShaderSources {
    /// Lit surfaces; per-instance matrices and colours, per-vertex colours. Built in variants
    /// by #define lines put in front (SKINNED, TEXTURED, CUTOUT, SHADOWS, FOG_LINEAR, FOG_EXP,
    /// FOG_EXP2; see LitShaders).
    static const std::string_view kLitVertex;
    static const std::string_view kLitFragment;
    /// Depth only, into the shadow map.
    static const std::string_view kShadowVertex;
    static const std::string_view kShadowFragment;
    /// Camera-facing particle quads (turned, or stretched along their motion), fogged, drawn
    /// with premultiplied alpha so see-through and additive particles share one blend state.
    static const std::string_view kParticleVertex;
    static const std::string_view kParticleFragment;
    /// The 3D view drawn at a lower resolution, stretched over the window with linear
    /// filtering.
    static const std::string_view kStretchVertex;
    static const std::string_view kStretchFragment;
    /// Put in front of the shadow vertex shader's text for its skinned variant.
    static const std::string_view kSkinned;
    /// Joints one skinned draw takes (the size of the joint uniform array).
    static constexpr int kMaxJoints = 64;
};

}  // namespace platform
