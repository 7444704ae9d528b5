/*
 * Builds a demonstration scene in code and hands it out as an entry holding a name and a build
 * function. Build lays out the world through MakeMesh, adds the effects, calls MakeHud for the
 * overlay and places the camera last. Afterwards three small components keep things moving from
 * their frame callbacks: one circles an object, one replays a particle burst, one follows the safe
 * area. Meshes and materials are shared between objects by shared pointer. Components look up
 * their partners on their own object, so both must be added to the same one.
 */
#include "platform/render/RenderCheckScene.h"

#include <cmath>
#include <memory>

#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/Time.h"
#include "platform/UI.h"

namespace {

// Circles its object round a centre, so its trail has something to follow.
class Orbit : public Component {
    TL_COMPONENT(Orbit)
public:
    Vec3 centre;
    float radius = 2.0f;
    float degreesPerSecond = 120.0f;

protected:
    void OnFrameStep() override {
        // The angle comes from the running time instead of being accumulated, so uneven frames
        // cause no drift. At 120 degrees a second a lap takes 3 seconds, in the horizontal plane
        // at the centre's height.
        const float a = Time::time() * degreesPerSecond * MathF::Deg2Rad;
        sceneObject().SetPosition(centre + Vec3(std::cos(a) * radius, 0, std::sin(a) * radius));
    }
};

// Replays its particle burst every `period` seconds.
class BurstEvery : public Component {
    TL_COMPONENT(BurstEvery)
public:
    float period = 0.8f;

protected:
    void OnFrameStep() override {
        // The countdown starts at zero, so the first step with elapsed time fires at once. It
        // restarts from the full period and drops any overshoot: with 0.3 s frames and a period of
        // 0.8, it goes 0.5, 0.2, -0.1 and fires after 0.9 s.
        _wait -= Time::deltaTime();
        if (_wait > 0.0f)
            return;
        _wait = period;
        if (auto* fx = GetComponent<ParticleEffect>())
            fx->Play();
    }

private:
    float _wait = 0.0f;
};

// Keeps its rectangle on the screen's safe area, so what it holds clears a notch and a home bar.
class SafeAreaPanel : public Component {
    TL_COMPONENT(SafeAreaPanel)

protected:
    void OnFirstRun() override { Apply(); }
    void OnLateFrameStep() override {
        const Rect now = Screen::safeArea();
        // The anchors are rewritten only when the area differs from the one last applied, not on
        // every frame.
        if (now.x != _applied.x || now.y != _applied.y || now.width != _applied.width ||
            now.height != _applied.height) {
            Apply();
        }
    }

private:
    void Apply() {
        _applied = Screen::safeArea();
        const float w = static_cast<float>(Screen::width());
        const float h = static_cast<float>(Screen::height());
        // The result is used unchecked, so the object must have a RectTransform before this
        // component first runs.
        RectTransform* rt = GetComponent<RectTransform>();
        // Pixels become fractions of the screen: an area from 120 to 2280 on a screen 2400 high
        // gives anchors 0.05 and 0.95.
        rt->SetAnchors({_applied.xMin() / w, _applied.yMin() / h},
                       {_applied.xMax() / w, _applied.yMax() / h});
        rt->SetSizeDelta(Vec2::zero());
        rt->SetAnchoredPosition(Vec2::zero());
    }
    Rect _applied;
};

// Both anchors are the same point, so `size` is the element's own size and `position` its offset
// from that point of the parent. Returning the transform lets callers chain on to the object and
// add a graphic.
RectTransform& MakeElement(const char* name, SceneObject& parent, Vec2 anchor, Vec2 position,
                           Vec2 size) {
    SceneObject& o = SceneObject::Create(name, &parent);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.SetAnchors(anchor, anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
}

// A head-up display over the scene: a bar, a part-filled progress bar, a label, a stick.
void MakeHud() {
    SceneObject& root = SceneObject::Create("Canvas");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // The sizes and offsets below are chosen for a portrait layout of 1080 x 1920 units, not for
    // real pixels.
    canvas.referenceResolution = {1080, 1920};
    // Everything of the display sits in the safe area.
    SceneObject& safe = SceneObject::Create("SafeArea", &root);
    // Added before the panel, which looks it up when it applies the safe area.
    safe.AddComponent<RectTransform>();
    safe.AddComponent<SafeAreaPanel>();
    SceneObject& hud = safe;
    // Anchor y is 1 at the top and 0 at the bottom, with offsets counting upwards: -90 lies below
    // the top edge, while the stick's 300 lies above the bottom one.
    auto& top = MakeElement("Top", hud, {0.5f, 1}, {0, -90}, {1000, 120})
                    .sceneObject()
                    .AddComponent<Image>();
    top.color = Color(0.05f, 0.08f, 0.15f, 0.55f);
    auto& progress = MakeElement("Progress", hud, {0.5f, 1}, {0, -190}, {800, 36})
                         .sceneObject()
                         .AddComponent<Image>();
    progress.color = TeamColors::Blue;
    progress.type = ImageType::Filled;
    progress.SetFillAmount(0.6f);
    // Has the same anchor, offset and size as the bar "Top", so the centred text falls in the
    // middle of it.
    auto& label = MakeElement("Level", hud, {0.5f, 1}, {0, -90}, {1000, 120})
                      .sceneObject()
                      .AddComponent<Text>();
    label.text = "Level 1";
    label.fontSize = 64;
    label.alignment = TextAnchor::MiddleCenter;
    auto& base = MakeElement("Stick", hud, {0.5f, 0}, {0, 300}, {260, 260})
                     .sceneObject()
                     .AddComponent<Image>();
    // The name also picks the shape: the overlay painter draws sprites with "joystick" or "knob"
    // in their name as ellipses.
    base.sprite = "JoystickBase";
    base.color = Color(1, 1, 1, 0.35f);
    // A child of the base, so its offset counts from the base's centre and shows the stick pushed
    // up and to the right.
    auto& knob = MakeElement("Knob", base.sceneObject(), {0.5f, 0.5f}, {40, 30}, {110, 110})
                     .sceneObject()
                     .AddComponent<Image>();
    knob.sprite = "JoystickKnob";
    knob.color = Color(1, 1, 1, 0.9f);
}

SceneObject& MakeMesh(const char* name, std::shared_ptr<const Mesh> mesh,
                      std::shared_ptr<Material> material, Vec3 position,
                      SceneObject* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.SetPosition(position);
    // Both pointers were taken by value, so moving them on leaves the caller's own pointers intact
    // for the next object.
    o.AddComponent<MeshFilter>().SetMesh(std::move(mesh));
    o.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
    return o;
}

void Build() {
    // Each mesh is built once and shared by every object that uses it; instancing the rails
    // depends on this.
    const auto box = std::make_shared<const Mesh>(MeshBuilder::Box());
    const auto rail = std::make_shared<const Mesh>(MeshBuilder::Box({0.9f, 0.12f, 0.3f}));
    const auto sphere = std::make_shared<const Mesh>(MeshBuilder::Sphere(0.5f));
    const auto capsule = std::make_shared<const Mesh>(MeshBuilder::Capsule(0.35f, 1.4f));

    auto ground = Material::Create("Ground", Color(0.78f, 0.72f, 0.58f));
    ground->mainTexture = MaterialTexture::Grid;
    ground->mainTextureScale = {20, 40};
    MakeMesh("Ground", std::make_shared<const Mesh>(MeshBuilder::Plane({40, 80})), ground,
             {0, 0, 20})
        .GetComponent<MeshRenderer>()
        ->castShadows = false;

    // One lane per team: a block, a stack of rails, a character; then a ghost of the track ahead.
    const Color teams[] = {TeamColors::Blue, TeamColors::Red, TeamColors::Green, TeamColors::Grey};
    // Paired with `teams` by index; the loop's count of 4 must match both arrays.
    const char* names[] = {"Blue", "Red", "Green", "Grey"};
    auto ghost = Material::Create("Ghost", Color(1, 1, 1, 0.35f), true);
    for (int t = 0; t < 4; ++t) {
        // Lane centres fall at -4.5, -1.5, 1.5 and 4.5, evenly about x = 0.
        const float x = -4.5f + 3.0f * static_cast<float>(t);
        // One material per lane serves its block, character and rails, which is why the rails come
        // to one batch per colour.
        auto body = Material::Create(names[t], teams[t]);
        MakeMesh(names[t], box, body, {x, 0.6f, 4}).SetLocalScale({2.2f, 1.2f, 3.0f});
        MakeMesh("Character", capsule, body, {x, 0.7f, 1.0f});
        for (int i = 0; i < 75; ++i) {  // 300 rails in all, drawn as four instanced batches
            // Integer division fills rows of three: rail 7 gets row 2 and column 0, so it lies at
            // the lane's centre with z = 7.84. The steps of 0.95 and 0.42 exceed the rail's 0.9
            // and 0.3, leaving gaps, and y = 0.06 is half its height, so it rests on the ground.
            const float row = static_cast<float>(i / 3);
            const float col = static_cast<float>(i % 3) - 1.0f;
            MakeMesh("Rail", rail, body, {x + col * 0.95f, 0.06f, 7.0f + row * 0.42f});
        }
        SceneObject& track = MakeMesh("Ghost", box, ghost, {x, 0.05f, 26.0f});
        track.SetLocalScale({1.6f, 0.1f, 8.0f});
        track.GetComponent<MeshRenderer>()->castShadows = false;
    }

    auto scrolling = Material::Create("Belt", Color(0.95f, 0.85f, 0.2f));
    scrolling->mainTexture = MaterialTexture::Stripes;
    scrolling->mainTextureScale = {1, 6};
    MakeMesh("Belt", box, scrolling, {0, 0.05f, -1.5f}).SetLocalScale({8, 0.1f, 0.8f});

    SceneObject& ball =
        MakeMesh("Orbiter", sphere, Material::Create("Ball", Color::white()), {0, 2.2f, 4});
    auto& orbit = ball.AddComponent<Orbit>();
    // Matches the ball's starting position, but the first frame step moves the ball out to the
    // radius.
    orbit.centre = {0, 2.2f, 4};
    auto& trail = ball.AddComponent<TrailRenderer>();
    // At 120 degrees a second, 0.6 s of trail covers 72 degrees of the circle. The end colour's
    // zero alpha fades the tail out.
    trail.time = 0.6f;
    trail.startWidth = 0.35f;
    trail.startColor = Color(1.0f, 0.9f, 0.3f, 0.9f);
    trail.endColor = Color(1.0f, 0.5f, 0.1f, 0.0f);

    SceneObject& burst = SceneObject::Create("Burst");
    burst.SetPosition({3.0f, 1.5f, 1.0f});
    auto& fx = burst.AddComponent<ParticleEffect>();
    fx.startColor = Color(1.0f, 0.95f, 0.5f, 1.0f);
    fx.burstCount = 40;
    // Must sit on the same object as the particle effect, which it finds with GetComponent.
    burst.AddComponent<BurstEvery>();

    SceneObject& label = SceneObject::Create("Label");
    label.SetPosition({0, 3.6f, 6});
    auto& text = label.AddComponent<TextLabel3D>();
    text.text = "Tracklayer";
    text.fontSize = 90;

    MakeHud();

    SceneObject& cam = SceneObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 11, -11});
    // From above and behind the origin the camera looks down along +z, the direction in which the
    // lanes run.
    cam.LookAt({0, 0, 8});
    cam.AddComponent<Camera>().fieldOfView = 55;
}

}  // namespace

SceneEntry RenderCheckScene() {
    // Only the function is passed on; nothing is created until the entry's builder is called.
    return {"RenderCheck", Build};
}
