#include "platform/render/ShaderSources.h"

namespace platform {

// Instance attributes (locations 3 to 11) come from one buffer per frame: the model matrix, the
// normal matrix, the colour and the texture coordinate transform. Location 14 is the vertex's
// own colour (a model's material colours, baked in so that a model is one draw, not one per
// material).
//
// The lit shader is built in variants, each with only the work its surfaces need, because a
// software rasteriser runs every instruction of a shader for every pixel, branches included:
//   SKINNED   bends the vertex by up to four joints: joint indices and weights per vertex
//             (locations 12 and 13), and the joint matrices of the part's skin as three rows
//             each (the bottom row of an affine matrix is 0 0 0 1), which keeps 64 joints within
//             the 256 uniform vectors every GLSL ES 3.00 vertex shader has;
//   TEXTURED  samples the texture (without it the surface is its colours alone);
//   CUTOUT    drops texels below half alpha (a textured variant);
//   SHADOWS   looks the surface up in the sun's shadow map, fading out towards the shadow
//             distance;
//   FOG_LINEAR, FOG_EXP, FOG_EXP2: distance fog of that kind (none without any of them).
// Lighting is worked out per vertex (one sun, diffuse only), and so is everything that varies
// along a surface in proportion to the view depth (the fog and the shadow fade), which makes
// those per-vertex values exact even across one huge ground triangle.
const std::string_view ShaderSources::kLitVertex = R"(
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#define FOG
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aNormal0;
layout(location = 8) in vec4 aNormal1;
layout(location = 9) in vec4 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 14) in vec4 aVertexColor;

uniform mat4 uViewProj;
// The direction the sunlight travels, its colour times its intensity, and the ambient light.
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// The view depth of a world point: dot(xyz, point) + w.
uniform vec4 uViewDepth;

// The surface colour under the ambient light (and its alpha), and what the sun adds.
out vec4 vBase;
out vec3 vDirect;
#ifdef TEXTURED
layout(location = 2) in vec2 aUv;
layout(location = 11) in vec4 aUvTransform;
uniform float uFlipV;
out vec2 vUv;
#endif
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
// How much of the shadow shows at a world point (fading out towards the shadow distance of the
// view the map was made for): dot(xyz, point) + w, clamped to 0..1.
uniform vec4 uShadowFade;
// xyz: the place in the shadow map; w: the fade before clamping.
out vec4 vShadow;
#endif
#ifdef FOG
// The fog coordinate from the view depth: depth * x + y (see the fragment shader).
uniform vec2 uFogRange;
out float vFog;
#endif
#ifdef SKINNED
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
uniform vec4 uJointRows[192];

// The weighted sum of the vertex's joint matrices, as its three rows.
void skinRows(out vec4 r0, out vec4 r1, out vec4 r2) {
    ivec4 j = ivec4(aJoints) * 3;
    r0 = aWeights.x * uJointRows[j.x] + aWeights.y * uJointRows[j.y] +
         aWeights.z * uJointRows[j.z] + aWeights.w * uJointRows[j.w];
    r1 = aWeights.x * uJointRows[j.x + 1] + aWeights.y * uJointRows[j.y + 1] +
         aWeights.z * uJointRows[j.z + 1] + aWeights.w * uJointRows[j.w + 1];
    r2 = aWeights.x * uJointRows[j.x + 2] + aWeights.y * uJointRows[j.y + 2] +
         aWeights.z * uJointRows[j.z + 2] + aWeights.w * uJointRows[j.w + 2];
}
#endif

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 normalMatrix = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz);
#ifdef SKINNED
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 p = vec4(aPosition, 1.0);
    vec3 position = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    vec3 normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
    vec4 world = model * vec4(position, 1.0);
    vec3 n = normalize(normalMatrix * normal);
#else
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(normalMatrix * aNormal);
#endif
    vec4 albedo = aColor * aVertexColor;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vBase = vec4(albedo.rgb * uAmbient, albedo.a);
    vDirect = albedo.rgb * uLightColor * diffuse;
    float depth = dot(uViewDepth.xyz, world.xyz) + uViewDepth.w;
#ifdef TEXTURED
    vec2 uv = vec2(aUv.x, mix(aUv.y, 1.0 - aUv.y, uFlipV));
    vUv = uv * aUvTransform.xy + aUvTransform.zw;
#endif
#ifdef SHADOWS
    vec4 s = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    vShadow = vec4(s.xyz, dot(uShadowFade.xyz, world.xyz) + uShadowFade.w);
#endif
#ifdef FOG
    vFog = depth * uFogRange.x + uFogRange.y;
#endif
    gl_Position = uViewProj * world;
}
)";

const std::string_view ShaderSources::kLitFragment = R"(
#if defined(FOG_LINEAR) || defined(FOG_EXP) || defined(FOG_EXP2)
#define FOG
#endif
in vec4 vBase;
in vec3 vDirect;

layout(location = 0) out vec4 outColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef SHADOWS
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
// 0: shadows invisible, 1: only ambient light reaches shadowed surfaces.
uniform float uShadowStrength;
#endif
#ifdef FOG
// Linear: the share of the surface's own colour (1 near, 0 at the fog's end), before clamping;
// exponential: density times depth (in base 2); squared: its square root.
in float vFog;
uniform vec3 uFogColor;
#endif

void main() {
    vec4 color = vBase;
    vec3 direct = vDirect;
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUv);
    color *= texel;
    direct *= texel.rgb;
#ifdef CUTOUT
    if (color.a < 0.5) {
        discard;
    }
#endif
#endif
#ifdef SHADOWS
    // Linear filtering of the compared depth gives a 2 x 2 soft edge for free.
    float lit = texture(uShadowMap, vShadow.xyz);
    direct *= 1.0 - uShadowStrength * clamp(vShadow.w, 0.0, 1.0) * (1.0 - lit);
#endif
    vec3 rgb = color.rgb + direct;
#ifdef FOG_LINEAR
    rgb = mix(uFogColor, rgb, clamp(vFog, 0.0, 1.0));
#endif
#ifdef FOG_EXP
    rgb = mix(uFogColor, rgb, exp2(-max(vFog, 0.0)));
#endif
#ifdef FOG_EXP2
    rgb = mix(uFogColor, rgb, exp2(-vFog * vFog));
#endif
    outColor = vec4(rgb, color.a);
}
)";

const std::string_view ShaderSources::kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uLightViewProj;
#ifdef SKINNED
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
uniform vec4 uJointRows[192];

// The weighted sum of the vertex's joint matrices, as its three rows.
void skinRows(out vec4 r0, out vec4 r1, out vec4 r2) {
    ivec4 j = ivec4(aJoints) * 3;
    r0 = aWeights.x * uJointRows[j.x] + aWeights.y * uJointRows[j.y] +
         aWeights.z * uJointRows[j.z] + aWeights.w * uJointRows[j.w];
    r1 = aWeights.x * uJointRows[j.x + 1] + aWeights.y * uJointRows[j.y + 1] +
         aWeights.z * uJointRows[j.z + 1] + aWeights.w * uJointRows[j.w + 1];
    r2 = aWeights.x * uJointRows[j.x + 2] + aWeights.y * uJointRows[j.y + 2] +
         aWeights.z * uJointRows[j.z + 2] + aWeights.w * uJointRows[j.w + 2];
}
#endif

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#ifdef SKINNED
    vec4 r0, r1, r2;
    skinRows(r0, r1, r2);
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uLightViewProj * model * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
#else
    gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
#endif
}
)";

const std::string_view ShaderSources::kSkinned = "#define SKINNED\n";

const std::string_view ShaderSources::kShadowFragment = R"(
void main() {
}
)";

// One quad corner (location 0) per vertex; per particle (locations 1 to 4): centre and size,
// streak vector and turn, colour, and the picture of the texture sheet it shows.
const std::string_view ShaderSources::kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aStretchTurn;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTile;

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraForward;
uniform vec3 uCameraPosition;
uniform vec2 uSheet;
// x: 0 none, 1 linear, 2 exponential, 3 exponential squared; y: start; z: end; w: density.
uniform vec4 uFog;

uniform vec3 uFogColor;
uniform float uAdditive;

out vec2 vUv;
// The fragment's colour is vBase + vTint * texel, worked out here once per corner: the fog and
// the blend kind folded in, so each of the many overlapping fragments does one multiply-add.
out vec3 vBase;
out vec4 vTint;

float fogFactor(float d) {
    if (uFog.x < 0.5) {
        return 1.0;
    }
    if (uFog.x < 1.5) {
        return clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.0001), 0.0, 1.0);
    }
    if (uFog.x < 2.5) {
        return clamp(exp(-uFog.w * d), 0.0, 1.0);
    }
    float k = uFog.w * d;
    return clamp(exp(-k * k), 0.0, 1.0);
}

void main() {
    vec3 center = aCenterSize.xyz;
    float size = aCenterSize.w;
    // A streak lies in the view plane along the motion as the camera sees it, its head at the
    // particle and its tail behind.
    vec3 stretch = aStretchTurn.xyz;
    vec3 seen = stretch - uCameraForward * dot(stretch, uCameraForward);
    float len = length(seen);
    vec3 offset;
    if (len > 0.001) {
        vec3 along = seen / len;
        vec3 side = normalize(cross(uCameraForward, along));
        center -= seen * 0.5;
        offset = side * (aCorner.x * size) + along * (aCorner.y * (size + len));
    } else {
        float c = cos(aStretchTurn.w);
        float s = sin(aStretchTurn.w);
        vec2 r = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * size;
        offset = uCameraRight * r.x + uCameraUp * r.y;
    }
    vec3 world = center + offset;
    float row = floor((aTile.x + 0.5) / uSheet.x);
    float col = aTile.x - row * uSheet.x;
    vUv = (vec2(col, row) + vec2(aCorner.x + 0.5, 0.5 - aCorner.y)) / uSheet;
    // See-through particles fade into the fog colour; light-adding ones fade out in it. The
    // fog goes by view depth, as it does on the surfaces around them.
    float fog = fogFactor(max(dot(world - uCameraPosition, uCameraForward), 0.0));
    vBase = uFogColor * (1.0 - fog) * (1.0 - uAdditive);
    vTint = vec4(aColor.rgb * fog, aColor.a);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const std::string_view ShaderSources::kParticleFragment = R"(
in vec2 vUv;
in vec3 vBase;
in vec4 vTint;

uniform sampler2D uTexture;
uniform float uAdditive;

layout(location = 0) out vec4 outColor;

void main() {
    vec4 t = texture(uTexture, vUv);
    float a = vTint.a * t.a;
    // Premultiplied: an additive particle adds its light and covers nothing.
    outColor = vec4((vBase + vTint.rgb * t.rgb) * a, a * (1.0 - uAdditive));
}
)";

// One triangle over the whole window (corners from the vertex number, no buffers), showing a
// picture stretched over it.
const std::string_view ShaderSources::kStretchVertex = R"(
out vec2 vUv;

void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const std::string_view ShaderSources::kStretchFragment = R"(
in vec2 vUv;

uniform sampler2D uPicture;

layout(location = 0) out vec4 outColor;

void main() {
    outColor = vec4(texture(uPicture, vUv).rgb, 1.0);
}
)";

}  // namespace platform
