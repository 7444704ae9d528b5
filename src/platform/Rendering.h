#pragma once
// What the screen shows, as data the game changes and the renderer reads: materials, mesh
// renderers, trails, particle effects, text labels in the world, the main camera and the scene's
// light, fog and sky. Nothing here touches a graphics library: trails and particles simulate in
// the late frame step, also headless, so tests can check them.
//
// Every renderer component registers itself while enabled on an active object; the renderer walks
// those lists (`active()`) instead of searching the scene, so drawing a frame allocates nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CreationSerial.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

// Built-in procedural textures; a material without one is a flat colour.
enum class MaterialTexture { None, Stripes, Checker, Grid };

// A surface look shared by any number of renderers. Changing a shared material changes every
// renderer that holds it; MeshRenderer::material() gives a renderer its own copy first.
struct Material {
    std::string name;
    Color color = Color::white();
    // Blended with what lies behind (alpha from color.a) and drawn after every opaque object,
    // back to front. Opaque materials ignore alpha.
    bool transparent = false;
    // Light given off regardless of lighting, added to the lit colour.
    Color emission = Color::black();
    MaterialTexture mainTexture = MaterialTexture::None;
    // Scrolls and repeats the main texture (texture units).
    Vec2 mainTextureOffset;
    Vec2 mainTextureScale = Vec2::one();
    // False for unlit surfaces (the sky, glowing markers).
    bool lit = true;
    // Orders materials in draw lists.
    CreationSerial serial;

    static std::shared_ptr<Material> Create(std::string name, Color color,
                                            bool transparent = false);

    TL_RECORD_FIELDS(Material, t) {
        t.Field("name", &Material::name);
        t.Field("color", &Material::color);
        t.Field("transparent", &Material::transparent);
        t.Field("emission", &Material::emission);
        t.Field("texture", &Material::mainTexture);
        t.Field("textureOffset", &Material::mainTextureOffset);
        t.Field("textureScale", &Material::mainTextureScale);
        t.Field("lit", &Material::lit);
    }
};

TL_ENUM_NAMES(MaterialTexture, {MaterialTexture::None, "None"},
              {MaterialTexture::Stripes, "Stripes"}, {MaterialTexture::Checker, "Checker"},
              {MaterialTexture::Grid, "Grid"});

// A material written in place as an object of its fields, or null. Each one read is its own
// material; a copied component shares its original's.
template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static constexpr std::string_view kind = "material";
    static bool Read(const FieldNode& node, std::shared_ptr<Material>& out, FieldContext& context) {
        if (node.isNull()) {
            out = nullptr;
            return true;
        }
        auto material = std::make_shared<Material>();
        if (!FieldCodec<Material>::Read(node, *material, context))
            return false;
        out = std::move(material);
        return true;
    }
    static std::string Dump(const std::shared_ptr<Material>& v) {
        return v ? FieldCodec<Material>::Dump(*v) : "null";
    }
};

// The team colours as they read on screen: bright, saturated, told apart at a glance.
namespace TeamColors {
inline constexpr Color Blue{0.16f, 0.45f, 1.0f, 1.0f};
inline constexpr Color Red{0.95f, 0.18f, 0.16f, 1.0f};
inline constexpr Color Green{0.22f, 0.82f, 0.25f, 1.0f};
inline constexpr Color Grey{0.55f, 0.56f, 0.58f, 1.0f};
}  // namespace TeamColors

// Draws the mesh of its object's MeshFilter with its materials: material i colours sub-mesh i;
// a mesh with one part uses the first material.
// Keeps room in the list of enabled components of type T for every T that exists, so enabling
// one during play (a pooled rail's trail, made with the pool before play) never grows the list.
template <class T>
class EnabledListRoom {
public:
    EnabledListRoom() { Change(1); }
    EnabledListRoom(const EnabledListRoom&) { Change(1); }
    EnabledListRoom& operator=(const EnabledListRoom&) { return *this; }
    ~EnabledListRoom() { Change(-1); }

private:
    static void Change(int by);
};

class MeshRenderer : public Component {
    TL_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    // --- materials
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first material, shared (may be null when the list is empty).
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // The first material as this renderer's own copy: made on first use, so changing it (a
    // scrolling texture) leaves the other renderers alone.
    Material& material();

    // --- shadows
    bool castShadows = true;
    bool receiveShadows = true;

    // --- the renderer's view
    static const std::vector<MeshRenderer*>& active();

    TL_FIELDS(MeshRenderer, t) {
        t.Field("materials", &MeshRenderer::sharedMaterials, &MeshRenderer::SetSharedMaterials);
        t.Field("castShadows", &MeshRenderer::castShadows);
        t.Field("receiveShadows", &MeshRenderer::receiveShadows);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::vector<std::shared_ptr<Material>> _materials;
    bool _ownsFirstMaterial = false;
    EnabledListRoom<MeshRenderer> _listRoom;
};

// A ribbon left behind a moving object. While `emitting`, the object's position is sampled each
// late frame step; points older than `time` seconds fade out and drop off. Switching the
// component off hides the trail and forgets its points.
class TrailRenderer : public Component {
    TL_COMPONENT(TrailRenderer)
public:
    static constexpr int kMaxPoints = 64;
    struct Point {
        Vec3 position;
        float birthTime = 0.0f;
    };

    // --- designer settings
    bool emitting = true;
    // Seconds a point lives.
    float time = 0.4f;
    float startWidth = 0.25f;
    float endWidth = 0.0f;
    // The head of the trail is tinted startColor, the tail endColor, both times the material.
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    // The object must move this far before a new point is laid.
    float minVertexDistance = 0.1f;
    std::shared_ptr<Material> material;

    // --- the trail, oldest point first
    int pointCount() const { return _count; }
    const Point& point(int index) const;
    // Age of a point from 0 (just laid) to 1 (about to drop).
    float NormalisedAge(int index) const;
    float WidthAt(float normalisedAge) const;
    Color ColorAt(float normalisedAge) const;
    void Clear() { _count = 0; }

    static const std::vector<TrailRenderer*>& active();

    TL_FIELDS(TrailRenderer, t) {
        t.Field("emitting", &TrailRenderer::emitting);
        t.Field("time", &TrailRenderer::time).Above(0).Duration();
        t.Field("startWidth", &TrailRenderer::startWidth).Min(0).Size();
        t.Field("endWidth", &TrailRenderer::endWidth).Min(0).Size();
        t.Field("startColor", &TrailRenderer::startColor);
        t.Field("endColor", &TrailRenderer::endColor);
        t.Field("minVertexDistance", &TrailRenderer::minVertexDistance).Min(0).Size();
        t.Field("material", &TrailRenderer::material);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrameStep() override;

private:
    void Push(Vec3 position, float now);

    std::array<Point, kMaxPoints> _points{};
    int _head = 0;  // slot of the oldest point
    int _count = 0;
    EnabledListRoom<TrailRenderer> _listRoom;
};

// A burst of small glowing particles. Play emits `burstCount` particles at the object's position,
// flying out in random directions (from the engine's generator, so a seeded run repeats) and
// falling under `gravity`; each lives `lifetime` seconds, shrinking and fading.
class ParticleEffect : public Component {
    TL_COMPONENT(ParticleEffect)
public:
    static constexpr int kMaxParticles = 96;
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
    };

    // --- designer settings
    int burstCount = 24;
    Color startColor = Color::white();
    float lifetime = 0.6f;
    float startSpeed = 4.0f;
    float startSize = 0.18f;
    // Downward acceleration in units per second squared.
    float gravity = 9.81f;
    // Directions are drawn from the upper half of the sphere around the object's up, so a burst
    // on the ground sprays upwards.
    bool upwardsOnly = true;
    bool playOnEnable = false;
    // Directions from a generator of the effect's own instead of the engine's: an effect that
    // plays on the game's events then leaves the game's random sequence as it was, so a seeded
    // race runs the same with or without it.
    bool ownRandom = false;

    // --- control
    void Play();
    void Stop();
    // True from Play until the last particle of the burst has died (or Stop).
    bool isPlaying() const { return _count > 0; }

    // --- the live particles
    int particleCount() const { return _count; }
    const Particle& particle(int index) const { return _particles[static_cast<size_t>(index)]; }
    float NormalisedAge(int index) const;
    float SizeAt(float normalisedAge) const;
    Color ColorAt(float normalisedAge) const;

    static const std::vector<ParticleEffect*>& active();

    TL_FIELDS(ParticleEffect, t) {
        t.Field("burstCount", &ParticleEffect::burstCount).Range(0, kMaxParticles);
        t.Field("startColor", &ParticleEffect::startColor);
        t.Field("lifetime", &ParticleEffect::lifetime).Above(0).Duration();
        t.Field("startSpeed", &ParticleEffect::startSpeed).Min(0).Speed();
        t.Field("startSize", &ParticleEffect::startSize).Min(0).Size();
        t.Field("gravity", &ParticleEffect::gravity).Speed();
        t.Field("upwardsOnly", &ParticleEffect::upwardsOnly);
        t.Field("playOnEnable", &ParticleEffect::playOnEnable);
        t.Field("ownRandom", &ParticleEffect::ownRandom);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnLateFrameStep() override;

private:
    // In [0, 1), from the effect's own generator (ownRandom).
    float OwnValue();

    std::array<Particle, kMaxParticles> _particles{};
    int _count = 0;
    uint32_t _ownState = 0x2545F491u;
    EnabledListRoom<ParticleEffect> _listRoom;
};

// Text floating in the world at its object's position. Sizes and offsets are in label units,
// `unitsToWorld` world units each (a 36-unit label is 0.36 world units tall by default), so
// effects can move a label by a number of units as they would move a screen element.
class TextLabel3D : public Component {
    TL_COMPONENT(TextLabel3D)
public:
    enum class Alignment { Left, Center, Right };

    std::string text;
    Color color = Color::white();
    float fontSize = 36.0f;
    // Offset in the label's own plane (x right, y up), in label units.
    Vec2 anchoredPosition;
    Alignment alignment = Alignment::Center;
    // True: the label turns to the camera every frame; false: it keeps its object's rotation.
    bool faceCamera = true;
    float unitsToWorld = 0.01f;

    static const std::vector<TextLabel3D*>& active();

    TL_FIELDS(TextLabel3D, t) {
        t.Field("text", &TextLabel3D::text);
        t.Field("color", &TextLabel3D::color);
        t.Field("fontSize", &TextLabel3D::fontSize).Above(0);
        t.Field("anchoredPosition", &TextLabel3D::anchoredPosition).Position();
        t.Field("alignment", &TextLabel3D::alignment);
        t.Field("faceCamera", &TextLabel3D::faceCamera);
        t.Field("unitsToWorld", &TextLabel3D::unitsToWorld).Above(0).Ratio();
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    EnabledListRoom<TextLabel3D> _listRoom;
};

// The point of view. The view follows the object's transform (Y up, Z forward, X right); the
// main camera is the first enabled camera on an object tagged "MainCamera", or else the first
// enabled camera.
class Camera : public Component {
    TL_COMPONENT(Camera)
public:
    // Vertical field of view in degrees. A camera brain on the same object overrides it.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 500.0f;
    Color backgroundColor = Color(0.55f, 0.78f, 0.95f, 1.0f);

    // Null when no camera is enabled.
    static Camera* main();

    // --- matrices in the game's left-handed convention, clip space as OpenGL expects it
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ProjectionMatrix(float aspect, float fieldOfViewDegrees) const;
    // The same for any pose and lens, without a camera object.
    static Mat4 ViewMatrix(Vec3 position, Quat rotation);
    static Mat4 Perspective(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
    // Pixels from the bottom-left corner; z is the distance in front of the camera (negative
    // behind it).
    Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;

    static const std::vector<Camera*>& active();

    TL_FIELDS(Camera, t) {
        t.Field("fieldOfView", &Camera::fieldOfView).Range(1, 179);
        t.Field("nearClipPlane", &Camera::nearClipPlane).Above(0).Size();
        t.Field("farClipPlane", &Camera::farClipPlane).Above(0).Size();
        t.Field("backgroundColor", &Camera::backgroundColor);
    }
    // The far plane lies beyond the near one.
    void CheckContent(FieldContext& context) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// The scene's directional light, ambient light, distance fog and sky.
struct RenderSettings {
    Color ambientLight = Color(0.42f, 0.45f, 0.52f, 1.0f);
    // Direction the light travels (from the sun towards the ground).
    Vec3 lightDirection = Vec3(-0.35f, -1.0f, 0.45f);
    Color lightColor = Color(1.0f, 0.97f, 0.9f, 1.0f);
    float lightIntensity = 1.0f;
    bool fog = true;
    Color fogColor = Color(0.62f, 0.80f, 0.95f, 1.0f);
    // Exponential-squared fog: visibility = exp(-(density * distance)^2).
    float fogDensity = 0.006f;
    // Strength of the shadows cast by the light, 0 (none) to 1 (black).
    float shadowStrength = 0.55f;

    // The settings of the first active SceneLighting, or the defaults.
    static const RenderSettings& Current();

    TL_RECORD_FIELDS(RenderSettings, t) {
        t.Field("ambientLight", &RenderSettings::ambientLight);
        t.Field("lightDirection", &RenderSettings::lightDirection);
        t.Field("lightColor", &RenderSettings::lightColor);
        t.Field("lightIntensity", &RenderSettings::lightIntensity).Min(0).Ratio();
        t.Field("fog", &RenderSettings::fog);
        t.Field("fogColor", &RenderSettings::fogColor);
        t.Field("fogDensity", &RenderSettings::fogDensity).Min(0).Ratio();
        t.Field("shadowStrength", &RenderSettings::shadowStrength).Range(0, 1);
    }
};

// Puts a scene's RenderSettings in the scene, so each scene brings its own light and fog.
class SceneLighting : public Component {
    TL_COMPONENT(SceneLighting)
public:
    RenderSettings settings;

    static const std::vector<SceneLighting*>& active();

    TL_FIELDS(SceneLighting, t) { t.Field("settings", &SceneLighting::settings); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

TL_ENUM_NAMES(TextLabel3D::Alignment, {TextLabel3D::Alignment::Left, "Left"},
              {TextLabel3D::Alignment::Center, "Center"}, {TextLabel3D::Alignment::Right, "Right"});
