#include "platform/render/ShaderSources.h"

namespace platform {

// Instance attributes (locations 3 to 11) come from one buffer per frame: the model matrix, the
// normal matrix (its first column's w says whether the object receives shadows), the colour and
// the texture coordinate transform.
//
// Built with SKINNED defined, a vertex shader also bends the vertex by up to four joints: joint
// indices and weights per vertex (locations 12 and 13), and the joint matrices of the part's skin
// as three rows each (the bottom row of an affine matrix is 0 0 0 1), which keeps 64 joints
// within the 256 uniform vectors every GLSL ES 3.00 vertex shader has.
const std::string_view ShaderSources::kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aNormal0;
layout(location = 8) in vec4 aNormal1;
layout(location = 9) in vec4 aNormal2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aUvTransform;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform float uFlipV;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
out float vReceive;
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
    vWorld = world.xyz;
    vNormal = n;
    vec2 uv = vec2(aUv.x, mix(aUv.y, 1.0 - aUv.y, uFlipV));
    vUv = uv * aUvTransform.xy + aUvTransform.zw;
    vColor = aColor;
    vReceive = aNormal0.w;
    vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

const std::string_view ShaderSources::kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in float vReceive;

uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uPartColor;
uniform float uAlphaCutoff;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec3 uCameraPosition;
uniform vec4 uFogColor;
// x: 0 none, 1 linear, 2 exponential, 3 exponential squared; y: start; z: end; w: density.
uniform vec4 uFog;

layout(location = 0) out vec4 outColor;

float shadowFactor() {
    if (uShadowStrength <= 0.0 || vReceive < 0.5) {
        return 1.0;
    }
    vec3 s = vShadow.xyz / vShadow.w;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) {
        return 1.0;
    }
    float lit = texture(uShadowMap, s);
    return mix(1.0, lit, uShadowStrength);
}

float fogFactor() {
    if (uFog.x < 0.5) {
        return 1.0;
    }
    float d = length(vWorld - uCameraPosition);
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
    vec4 albedo = vColor * uPartColor * texture(uTexture, vUv);
    if (albedo.a < uAlphaCutoff) {
        discard;
    }
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = albedo.rgb * (uAmbient + uLightColor * diffuse * shadowFactor());
    outColor = vec4(mix(uFogColor.rgb, lit, fogFactor()), albedo.a);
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
    // See-through particles fade into the fog colour; light-adding ones fade out in it.
    float fog = fogFactor(length(world - uCameraPosition));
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

}  // namespace platform
