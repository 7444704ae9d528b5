#pragma once
// The renderer's shader programs. The sources start after the #version line, which the renderer
// puts in front at run time ("#version 330 core" on desktop GL, "#version 300 es" on GLES), so
// the bodies stay within what both languages accept: no layout qualifiers beyond locations,
// explicit precision, no texture gather.

namespace Shaders {

// Shared by every fragment shader: GLES needs a default float precision.
inline constexpr const char* kFragmentPrelude =
    "precision highp float;\n"
    "precision highp sampler2D;\n";

// --- lit meshes. Instanced: a world matrix, a colour and an emission per instance in attributes
// 4 to 9. Merged (vertices already in world space, colour and emission per vertex): attributes
// 4 to 8 are left constant at the identity and white, and 9 comes per vertex.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aInstanceColor;
layout(location = 9) in vec4 aEmission;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec2 uTextureOffset;
uniform vec2 uTextureScale;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLightPosition;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv * uTextureScale + uTextureOffset;
    vColor = aInstanceColor * aColor;
    vEmission = aEmission.rgb;
    vLightPosition = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLightPosition;

uniform int uLit;
uniform int uTexture;        // 0 none, 1 stripes, 2 checker, 3 grid
uniform int uReceiveShadows;
uniform vec3 uLightDirection; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform sampler2D uShadowMap;

out vec4 fragColor;

float Pattern(vec2 uv) {
    if (uTexture == 1) return 0.78 + 0.22 * step(0.5, fract(uv.y * 2.0));
    if (uTexture == 2) return 0.8 + 0.2 * mod(floor(uv.x * 2.0) + floor(uv.y * 2.0), 2.0);
    if (uTexture == 3) {
        vec2 g = abs(fract(uv) - 0.5);
        return 1.0 - 0.12 * step(0.47, max(g.x, g.y));
    }
    return 1.0;
}

// Percentage-closer filtering over 3 x 3 texels: soft edges without a blur pass.
float Lightness() {
    vec3 p = vLightPosition.xyz / vLightPosition.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015;
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            float depth = texture(uShadowMap, p.xy + vec2(float(x), float(y)) * uShadowTexel).r;
            lit += (p.z - bias > depth) ? 0.0 : 1.0;
        }
    }
    return lit / 9.0;
}

void main() {
    vec4 base = vColor;
    base.rgb *= Pattern(vUv);
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, uLightDirection), 0.0);
        float shadow = uReceiveShadows != 0 ? Lightness() : 1.0;
        diffuse *= 1.0 - uShadowStrength * (1.0 - shadow);
        // A soft sky term keeps faces turned from the light from going flat.
        float hemi = 0.5 + 0.5 * n.y;
        vec3 ambient = uAmbient * (0.75 + 0.35 * hemi) * (1.0 - 0.35 * uShadowStrength * (1.0 - shadow));
        rgb = base.rgb * (ambient + uLightColor * diffuse);
    }
    rgb += vEmission;
    float distance = length(vWorldPosition - uCameraPosition);
    float visibility = exp(-pow(uFogDensity * distance, 2.0));
    rgb = mix(uFogColor, rgb, clamp(visibility, 0.0, 1.0));
    fragColor = vec4(rgb, base.a);
}
)";

// --- depth from the light, for shadows
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// --- flat coloured and textured triangles: trails, particles, text, the user interface.
// The texture's red channel is coverage (the font atlas); a white texel leaves colours as they
// are, so untextured shapes use a 1 x 1 white texture.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec3 vPosition;
void main() {
    vUv = aUv;
    vColor = aColor;
    vPosition = aPosition;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vPosition;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;  // 0 for the user interface
out vec4 fragColor;
void main() {
    float coverage = texture(uTexture, vUv).r;
    vec4 c = vec4(vColor.rgb, vColor.a * coverage);
    if (uFogDensity > 0.0) {
        float visibility = exp(-pow(uFogDensity * length(vPosition - uCameraPosition), 2.0));
        c.rgb = mix(uFogColor, c.rgb, clamp(visibility, 0.0, 1.0));
    }
    fragColor = c;
}
)";

}  // namespace Shaders
