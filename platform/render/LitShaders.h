#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/GlShader.h"

namespace platform {

/// The lit surface shader in every variant the renderer draws with: one program per set of
/// features, so that each surface runs only the work it needs (a software rasteriser pays for
/// every instruction of a shader on every pixel, untaken branches included). A variant is built
/// the first time it is asked for and kept.
class LitShaders {
public:
    /// Features of a variant, or-ed into its key.
    enum Feature : unsigned {
        kSkinned = 1,
        kTextured = 2,
        /// Texels below half alpha are dropped; only with kTextured.
        kCutout = 4,
        kShadows = 8,
        kFogLinear = 16,
        kFogExponential = 32,
        kFogExponentialSquared = 48,
    };
    static constexpr unsigned kFogMask = 48;
    /// Every key is below this.
    static constexpr unsigned kKeyLimit = 64;

    struct Uniforms {
        GLint viewProj, lightDirection, lightColor, ambient, viewDepth, flipV, texture,
            shadowMatrix, shadowNormalOffset, shadowFade, shadowMap, shadowStrength, fogRange,
            fogColor, jointRows;
    };
    struct Program {
        GlShader shader;
        Uniforms u{};
        /// The camera pass whose uniforms the program holds (the renderer's count).
        std::uint64_t pass = 0;
    };

    /// Whether `key` names a variant (a cutout needs a texture).
    static bool valid(unsigned key);
    /// The #define lines of a variant, and a short name for messages ("lit textured shadows").
    static std::string defines(unsigned key);
    static std::string name(unsigned key);

    explicit LitShaders(bool es = false) : es_(es) {}
    LitShaders(const LitShaders&) = delete;
    LitShaders& operator=(const LitShaders&) = delete;

    /// The program of `key`, built on first use; null with `error` set when it does not build
    /// (then it is not tried again) or the key is not valid.
    Program* get(unsigned key, std::string& error);
    void release();

private:
    bool es_;
    std::array<std::unique_ptr<Program>, kKeyLimit> programs_;
    std::array<bool, kKeyLimit> failed_{};
};

}  // namespace platform
