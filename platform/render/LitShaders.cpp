/*
 * Turns a bit key into a lit shader program, built on demand and cached. get() checks the key,
 * looks in the cache, then compiles the shared vertex and fragment sources with the key's #define
 * lines in front. The key indexes both the program array and the failure array, so valid() has to
 * pass before either is touched.
 */
#include "platform/render/LitShaders.h"

#include "platform/render/ShaderSources.h"

namespace platform {

// Key 4 (cutout alone) is refused, 6 (cutout with texture) passes, and 64 is past the end of the
// arrays.
bool LitShaders::valid(unsigned key) {
    return key < kKeyLimit && ((key & kCutout) == 0 || (key & kTextured) != 0);
}

std::string LitShaders::defines(unsigned key) {
    std::string out;
    if (key & kSkinned) {
        out += "#define SKINNED\n";
    }
    if (key & kTextured) {
        out += "#define TEXTURED\n";
    }
    if (key & kCutout) {
        out += "#define CUTOUT\n";
    }
    if (key & kShadows) {
        out += "#define SHADOWS\n";
    }
    // Fog is a two-bit number, not two flags: 48 & 16 is nonzero, so testing kFogLinear as a bit
    // would also match squared fog.
    switch (key & kFogMask) {
        case kFogLinear:
            out += "#define FOG_LINEAR\n";
            break;
        case kFogExponential:
            out += "#define FOG_EXP\n";
            break;
        case kFogExponentialSquared:
            out += "#define FOG_EXP2\n";
            break;
        default:
            break;
    }
    return out;
}

std::string LitShaders::name(unsigned key) {
    std::string out = "lit";
    if (key & kSkinned) {
        out += " skinned";
    }
    // A valid cutout is also textured, so the name mentions only the cutout.
    if (key & kCutout) {
        out += " cutout";
    } else if (key & kTextured) {
        out += " textured";
    }
    if (key & kShadows) {
        out += " shadows";
    }
    switch (key & kFogMask) {
        case kFogLinear:
            out += " fog";
            break;
        case kFogExponential:
            out += " exp-fog";
            break;
        case kFogExponentialSquared:
            out += " exp2-fog";
            break;
        default:
            break;
    }
    return out;
}

LitShaders::Program* LitShaders::get(unsigned key, std::string& error) {
    if (!valid(key)) {
        error = "no lit shader variant " + std::to_string(key);
        return nullptr;
    }
    if (programs_[key]) {
        return programs_[key].get();
    }
    if (failed_[key]) {
        error = "shader \"" + name(key) + "\" did not build";
        return nullptr;
    }
    auto p = std::make_unique<Program>();
    const std::string head = defines(key);
    if (!p->shader.build(name(key), head + std::string(ShaderSources::kLitVertex),
                         head + std::string(ShaderSources::kLitFragment), es_, error)) {
        failed_[key] = true;
        return nullptr;
    }
    GlShader& s = p->shader;
    p->u = Uniforms{
        s.uniform("uViewProj"),   s.uniform("uLightDirection"), s.uniform("uLightColor"),
        s.uniform("uAmbient"),    s.uniform("uViewDepth"),      s.uniform("uFlipV"),
        s.uniform("uTexture"),    s.uniform("uShadowMatrix"),   s.uniform("uShadowNormalOffset"),
        s.uniform("uShadowFade"), s.uniform("uShadowMap"),      s.uniform("uShadowStrength"),
        s.uniform("uFogRange"),   s.uniform("uFogColor"),       s.uniform("uJointRows")};
    // The samplers' units never change.
    s.use();
    // glUniform1i writes to the program in use, so use() has to come first; the call that builds a
    // variant therefore leaves it bound.
    glUniform1i(p->u.texture, 0);
    glUniform1i(p->u.shadowMap, 1);
    programs_[key] = std::move(p);
    return programs_[key].get();
}

// Forgets failures too, so a variant that did not build may be tried again; pointers handed out by
// get() dangle afterwards.
void LitShaders::release() {
    for (auto& p : programs_) {
        p.reset();
    }
    failed_.fill(false);
}

}  // namespace platform
