// The platform components as content writes them: values from a snippet, errors for bad values,
// and copies that keep the loaded values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/CharacterController.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/JointPoser.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SplinePath.h"
#include "platform/VirtualCamera.h"
#include "platform/VirtualJoystick.h"
#include "platform/content/ContentLibrary.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace fs = std::filesystem;

namespace {

// A content folder with one scene, built as templates so nothing runs and values stay as read.
class ContentComponentsTest : public ::testing::Test {
protected:
    // Gives each test its own content folder. The test's name is part of the path, so two tests of
    // this fixture running at once do not overwrite each other's scene file.
    ContentComponentsTest() {
        dir = fs::temp_directory_path() /
              ("tracklayer-components-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run never reaches the destructor and may leave this folder behind, so old
        // content is cleared before the new folder is made.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        // The unnamed stream closes at the end of this statement, so the file is complete on disk
        // before a Load reads it. The scene path here must stay the same as the one Load writes
        // and builds.
        std::ofstream(dir / "build.json")
            << R"({"scenes": ["scenes/main.json"], "layers": {"Props": 7}})";
    }
    ~ContentComponentsTest() override { fs::remove_all(dir); }

    // Loads `objects` (a JSON list) into a fresh engine; the root objects, and the errors.
    std::vector<SceneObject*> Load(const std::string& objects, std::vector<ContentError>& errors) {
        // Opening the stream truncates the file, so each call replaces the scene of the call
        // before. The text goes in unchecked, which lets tests pass broken JSON too.
        std::ofstream(dir / "scenes/main.json") << R"({"objects": )" + objects + "}";
        // The old engine is destroyed before the next one is built, so two never exist side by
        // side. Use the roots of one Load before calling it again, as the loops below do.
        engine.reset();
        engine.emplace();
        ContentLibrary& content = InstallContent(*engine, dir.string());
        // The assignment drops whatever the caller's list held and takes the library's own errors
        // first. The same list then goes to the build, so a caller sees faults from both steps in
        // one place.
        errors = content.errors();
        return content.BuildAsTemplates("scenes/main.json", errors);
    }

    // The first component of type C on the object named `name` among `roots` and their children.
    template <class C>
    static C* Find(const std::vector<SceneObject*>& roots, std::string_view name) {
        // Looks at the roots and their direct children only, so test content must not nest a named
        // object deeper. The first object with the name decides: if it lacks a C, the search does
        // not go on to another object of that name.
        for (SceneObject* root : roots) {
            if (root->name() == name)
                return root->GetComponent<C>();
            for (int i = 0; i < root->childCount(); ++i) {
                if (root->GetChild(i)->name() == name)
                    return root->GetChild(i)->GetComponent<C>();
            }
        }
        // No object has the name. Checks therefore assert on a pointer they fetch before reading
        // through it, so that a wrong name shows as a test failure.
        return nullptr;
    }

    // Empty until the first Load. Being optional lets one test go through many engines, one for
    // each of its cases.
    std::optional<Engine> engine;
    fs::path dir;
};

// Each case loads a few objects and checks the values its component got.
struct LoadCase {
    const char* name;
    const char* objects;
    // A check must return void, because the ASSERT macros leave it with a plain return. Such a
    // return ends only that check; the loop in the test still goes on to the next case.
    std::function<void(const std::vector<SceneObject*>&)> check;
};

// Runs a table of scenes: each row's JSON is loaded with Load, must give no error, and is then
// examined by the row's own check. To cover a new component, add a row with its JSON and the
// values expected from it.
TEST_F(ContentComponentsTest, EachComponentKindLoadsItsValues) {
    using T = ContentComponentsTest;
    const LoadCase cases[] = {
        {"SplinePath and PathFollower",
         R"([{"name": "Track", "components": [{"type": "SplinePath", "closed": true,
              "points": [[0, 0, 0], [0, 0, 4], [4, 0, 4]], "ups": [[0, 1, 0], [0, 1, 0], [1, 1, 0]],
              "samplesPerSegment": 8}]},
             {"name": "Cart", "components": [{"type": "PathFollower", "spline": "Track",
              "follow": true, "followSpeed": -2.5, "startPercent": 0.25, "wrapMode": "PingPong",
              "motionOffset": [0, 0.5, 0], "rotationOffset": [0, 180, 0], "applyRotation": false}]}])",
         [](const auto& roots) {
             auto* path = T::Find<SplinePath>(roots, "Track");
             ASSERT_NE(path, nullptr);
             // Closing the path adds no point to the list: the three points written stay three,
             // and the way back to the first is carried by the closed flag alone.
             EXPECT_EQ(path->pointCount(), 3);
             EXPECT_EQ(path->points()[2], Vec3(4, 0, 4));
             ASSERT_EQ(path->ups().size(), 3u);
             EXPECT_TRUE(path->closed());
             EXPECT_EQ(path->samplesPerSegment(), 8);
             auto* f = T::Find<PathFollower>(roots, "Cart");
             ASSERT_NE(f, nullptr);
             // The JSON holds only the object's name, "Track". Loading turns it into a reference
             // to the SplinePath on that object, so the pointer is compared and not a text.
             EXPECT_EQ(f->spline.get(), path);
             EXPECT_TRUE(f->follow);
             // A negative speed is a legal value and must arrive with its sign, neither clamped to
             // zero nor refused.
             EXPECT_FLOAT_EQ(f->followSpeed, -2.5f);
             EXPECT_DOUBLE_EQ(f->startPercent, 0.25);
             EXPECT_EQ(f->wrapMode, PathWrapMode::PingPong);
             EXPECT_EQ(f->motionOffset, Vec3(0, 0.5f, 0));
             EXPECT_EQ(f->rotationOffset, Vec3(0, 180, 0));
             EXPECT_FALSE(f->applyRotation);
         }},
        {"PathMesh with a channel and a clip range",
         R"([{"name": "Track", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 9]]}],
              "children": [{"name": "Solid", "components": [{"type": "PathMesh", "clipFrom": 0.1,
                "clipTo": 0.4, "channels": [{"profile": [{"points": [[-1, 0], [1, 0]], "closed": false}],
                "count": 6, "offset": [0, 0.2], "pieceSize": [1, 0.1, 0.2]}]}]}]}])",
         [](const auto& roots) {
             auto* mesh = T::Find<PathMesh>(roots, "Solid");
             ASSERT_NE(mesh, nullptr);
             // Compared as double on purpose: a clip value that passed through a float would come
             // out as about 0.1000000015, far more than the four representable steps
             // EXPECT_DOUBLE_EQ allows.
             EXPECT_DOUBLE_EQ(mesh->clipFrom(), 0.1);
             EXPECT_DOUBLE_EQ(mesh->clipTo(), 0.4);
             // Asserted before GetChannel(0) so that the reads below have a channel to look at.
             ASSERT_EQ(mesh->GetChannelCount(), 1);
             // The mesh's repetition count comes from its channel's "count" field, 6 here.
             EXPECT_EQ(mesh->repetitionCount(), 6);
             const PathMeshChannel& c = mesh->GetChannel(0);
             ASSERT_EQ(c.profile.size(), 1u);
             EXPECT_FALSE(c.profile[0].closed);
             EXPECT_EQ(c.profile[0].points[1], Vec2(1, 0));
             EXPECT_EQ(c.offset, Vec2(0, 0.2f));
             EXPECT_EQ(c.pieceSize, Vec3(1, 0.1f, 0.2f));
             // The JSON names no path for the mesh. "Solid" has no SplinePath of its own, so the
             // mesh must have found the one on its parent "Track".
             EXPECT_EQ(mesh->path(), T::Find<SplinePath>(roots, "Track"));
         }},
        {"Rigidbody, colliders, ConstantForce and CharacterController",
         R"([{"name": "Body", "components": [
               {"type": "Rigidbody", "mass": 3, "drag": 0.5, "isKinematic": true, "freezeRotation": true},
               {"type": "BoxCollider", "size": [2, 1, 3], "center": [0, 0.5, 0], "isTrigger": true},
               {"type": "SphereCollider", "radius": 0.25},
               {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2},
               {"type": "ConstantForce", "force": [0, 9, 0], "relativeTorque": [1, 0, 0]}]},
             {"name": "Walker", "components": [{"type": "CharacterController", "radius": 0.4,
               "height": 1.8, "slopeLimit": 50, "stepOffset": 0.2, "center": [0, 0.9, 0]}]}])",
         [](const auto& roots) {
             auto* rb = T::Find<Rigidbody>(roots, "Body");
             ASSERT_NE(rb, nullptr);
             EXPECT_FLOAT_EQ(rb->mass(), 3);
             EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
             EXPECT_TRUE(rb->isKinematic());
             EXPECT_TRUE(rb->freezeRotation());
             // Three colliders stand on the one object, so each is fetched by its exact type and
             // must have kept its own values: the sphere's radius is 0.25 while the capsule's is
             // 0.3.
             auto* box = T::Find<BoxCollider>(roots, "Body");
             EXPECT_EQ(box->size(), Vec3(2, 1, 3));
             EXPECT_EQ(box->center(), Vec3(0, 0.5f, 0));
             EXPECT_TRUE(box->isTrigger());
             EXPECT_FLOAT_EQ(T::Find<SphereCollider>(roots, "Body")->radius(), 0.25f);
             auto* capsule = T::Find<CapsuleCollider>(roots, "Body");
             EXPECT_FLOAT_EQ(capsule->height(), 1.5f);
             // 2 is the highest direction accepted; the table of bad values below has 3 refused.
             EXPECT_EQ(capsule->direction(), 2);
             EXPECT_EQ(T::Find<ConstantForce>(roots, "Body")->force, Vec3(0, 9, 0));
             auto* cc = T::Find<CharacterController>(roots, "Walker");
             ASSERT_NE(cc, nullptr);
             EXPECT_FLOAT_EQ(cc->radius(), 0.4f);
             EXPECT_FLOAT_EQ(cc->height(), 1.8f);
             EXPECT_FLOAT_EQ(cc->slopeLimit, 50);
             EXPECT_EQ(cc->center(), Vec3(0, 0.9f, 0));
         }},
        {"rendering components with materials",
         R"([{"name": "Look", "components": [
               {"type": "MeshRenderer", "castShadows": false,
                "materials": [{"name": "Ghost", "color": "#38D14073", "transparent": true}, null]},
               {"type": "TrailRenderer", "time": 0.8, "startWidth": 0.5, "endColor": [1, 0, 0, 0],
                "material": {"color": "#2973FF", "lit": false}},
               {"type": "ParticleEffect", "burstCount": 40, "lifetime": 1.5, "playOnEnable": true},
               {"type": "TextLabel3D", "text": "+5", "fontSize": 48, "alignment": "Left"},
               {"type": "Camera", "fieldOfView": 50, "farClipPlane": 200},
               {"type": "SceneLighting", "settings": {"fog": false, "lightIntensity": 1.4}}]}])",
         [](const auto& roots) {
             auto* mr = T::Find<MeshRenderer>(roots, "Look");
             ASSERT_NE(mr, nullptr);
             EXPECT_FALSE(mr->castShadows);
             // The null entry keeps its place in the list instead of being dropped. Otherwise a
             // material written after a null would move down to another index.
             ASSERT_EQ(mr->sharedMaterials().size(), 2u);
             EXPECT_EQ(mr->sharedMaterials()[0]->name, "Ghost");
             EXPECT_TRUE(mr->sharedMaterials()[0]->transparent);
             // With eight hex digits the last pair is the alpha: "#38D14073" ends in 73, which is
             // 115, and 115 / 255 is about 0.451. The tolerance allows for float rounding.
             EXPECT_NEAR(mr->sharedMaterials()[0]->color.a, 0x73 / 255.0f, 1e-6f);
             EXPECT_EQ(mr->sharedMaterials()[1], nullptr);
             auto* trail = T::Find<TrailRenderer>(roots, "Look");
             EXPECT_FLOAT_EQ(trail->time, 0.8f);
             // Colours can be written in two ways: as a hex string, like the materials here, or as
             // a list of red, green, blue and alpha, like this one.
             EXPECT_EQ(trail->endColor, Color(1, 0, 0, 0));
             ASSERT_NE(trail->material, nullptr);
             EXPECT_FALSE(trail->material->lit);
             EXPECT_EQ(T::Find<ParticleEffect>(roots, "Look")->burstCount, 40);
             auto* label = T::Find<TextLabel3D>(roots, "Look");
             EXPECT_EQ(label->text, "+5");
             EXPECT_EQ(label->alignment, TextLabel3D::Alignment::Left);
             EXPECT_FLOAT_EQ(T::Find<Camera>(roots, "Look")->farClipPlane, 200);
             auto* lighting = T::Find<SceneLighting>(roots, "Look");
             EXPECT_FALSE(lighting->settings.fog);
             EXPECT_FLOAT_EQ(lighting->settings.lightIntensity, 1.4f);
         }},
        {"Animator controller as data and a camera state map",
         R"([{"name": "Rig", "components": [
               {"type": "Animator", "speed": 2, "controller": {"name": "Cams",
                "parameters": [{"name": "Go", "type": "Trigger"}],
                "layers": [{"states": [{"name": "Idle", "loop": true}, {"name": "Race", "length": 0.5}],
                            "transitions": [{"from": "Idle", "to": "Race",
                                             "conditions": [{"parameter": "Go"}]}]}]}},
               {"type": "CameraStateMap", "states": [{"state": "Race", "camera": "RaceCam"}]}]},
             {"name": "RaceCam", "components": [{"type": "VirtualCamera", "priority": 20,
               "follow": "Rig", "fieldOfView": 40,
               "body": {"followOffset": [0, 3, -6], "binding": "Target", "zDamping": 0},
               "noise": {"positionAmplitude": [0.1, 0, 0], "frequency": 2}}]},
             {"name": "Main", "components": [{"type": "CameraBrain", "ignoreTimeScale": true,
               "defaultBlend": {"style": "Linear", "time": 0.5},
               "customBlends": [{"from": "*", "to": "RaceCam", "blend": {"style": "Cut"}}]}]}])",
         [](const auto& roots) {
             auto* animator = T::Find<Animator>(roots, "Rig");
             ASSERT_NE(animator, nullptr);
             ASSERT_NE(animator->controller(), nullptr);
             EXPECT_FLOAT_EQ(animator->speed, 2);
             const auto& layer = animator->controller()->layers().at(0);
             ASSERT_EQ(layer.states.size(), 2u);
             EXPECT_FLOAT_EQ(layer.states[1].length, 0.5f);
             ASSERT_EQ(layer.transitions.size(), 1u);
             // A transition names its target state in the JSON but stores an index into the
             // layer's states: "Idle" is 0 and "Race" is 1. A name that matches no state is a
             // content error, tested below.
             EXPECT_EQ(layer.transitions[0].to, 1);
             // No frame has run and no trigger was set, so the current state is simply the one the
             // layer starts in, the first of its list.
             EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
             auto* cam = T::Find<VirtualCamera>(roots, "RaceCam");
             auto* map = T::Find<CameraStateMap>(roots, "Rig");
             ASSERT_EQ(map->states.size(), 1u);
             // "Rig" refers to "RaceCam", which stands after it in the file. References must
             // therefore be resolved once the later objects exist, not while each object is being
             // read.
             EXPECT_EQ(map->states[0].camera.get(), cam);
             EXPECT_EQ(cam->priority, 20);
             // Unlike the map's camera, which is a component, follow refers to an object, so it is
             // compared with the scene object that carries the animator.
             EXPECT_EQ(cam->follow.get(), &animator->sceneObject());
             EXPECT_EQ(cam->body.binding, CameraBinding::Target);
             EXPECT_EQ(cam->body.followOffset, Vec3(0, 3, -6));
             EXPECT_FLOAT_EQ(cam->body.zDamping, 0);
             EXPECT_FLOAT_EQ(cam->body.xDamping, 1);  // left at its default
             EXPECT_FLOAT_EQ(cam->noise.frequency, 2);
             auto* brain = T::Find<CameraBrain>(roots, "Main");
             EXPECT_TRUE(brain->ignoreTimeScale);
             EXPECT_EQ(brain->defaultBlend.style, CameraBlendStyle::Linear);
             ASSERT_EQ(brain->customBlends.size(), 1u);
             // The custom blend has a style of its own, Cut, next to the Linear default, so this
             // shows that the nested blend is read into its own entry and leaves the default
             // alone.
             EXPECT_EQ(brain->customBlends[0].blend.style, CameraBlendStyle::Cut);
         }},
        {"joint poses for an animator's states",
         R"([{"name": "Puppet", "components": [
               {"type": "Animator", "controller": {"layers": [{"states": [{"name": "Run", "loop": true}]}]}},
               {"type": "JointPoser", "blendTime": 0.3, "clips": [{"state": "Run", "tracks": [
                 {"joint": "Arm", "interpolation": "Linear",
                  "keys": [{"time": 0, "rotation": [-40, 0, 0]}, {"time": 1, "position": [0, 0.1, 0]}]}]}]}],
              "children": [{"name": "Arm"}]}])",
         [](const auto& roots) {
             auto* poser = T::Find<JointPoser>(roots, "Puppet");
             ASSERT_NE(poser, nullptr);
             EXPECT_FLOAT_EQ(poser->blendTime, 0.3f);
             EXPECT_EQ(poser->animator.get(), nullptr);  // the one on its object
             ASSERT_EQ(poser->clips.size(), 1u);
             const JointClip& clip = poser->clips[0];
             EXPECT_EQ(clip.state, "Run");
             // The JSON gives no layer for the clip, so it falls back to layer 0.
             EXPECT_EQ(clip.layer, 0);
             ASSERT_EQ(clip.tracks.size(), 1u);
             EXPECT_EQ(clip.tracks[0].joint, "Arm");
             EXPECT_EQ(clip.tracks[0].interpolation, JointInterpolation::Linear);
             ASSERT_EQ(clip.tracks[0].keys.size(), 2u);
             // A key may give only some of its values: the first has just a rotation and the
             // second just a position.
             EXPECT_EQ(clip.tracks[0].keys[0].rotation, Vec3(-40, 0, 0));
             EXPECT_EQ(clip.tracks[0].keys[1].position, Vec3(0, 0.1f, 0));
         }},
        {"joystick, audio and tween",
         R"([{"name": "Pad", "components": [
               {"type": "VirtualJoystick", "radius": 80, "deadZone": 0.2, "axis": "Horizontal"},
               {"type": "AudioSource", "volume": 0.5, "mute": true},
               {"type": "TweenAnimation", "kind": "MoveLocal", "endValue": [0, 1, 0], "ease": "in-out-sine",
                "loops": -1, "loopType": "Yoyo",
                "easeCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 1, "inTangent": 2}]}]}])",
         [](const auto& roots) {
             auto* stick = T::Find<VirtualJoystick>(roots, "Pad");
             ASSERT_NE(stick, nullptr);
             EXPECT_FLOAT_EQ(stick->radius, 80);
             EXPECT_EQ(stick->axis, JoystickAxis::Horizontal);
             auto* audio = T::Find<AudioSource>(roots, "Pad");
             EXPECT_FLOAT_EQ(audio->volume, 0.5f);
             EXPECT_TRUE(audio->mute);
             auto* tween = T::Find<TweenAnimation>(roots, "Pad");
             EXPECT_EQ(tween->kind, TweenAnimation::Kind::MoveLocal);
             // Eases are written in lower case with hyphens, unlike the other named values here,
             // such as "MoveLocal" or "Yoyo", which are spelled as in the code.
             EXPECT_EQ(tween->ease, Ease::InOutSine);
             // -1 must pass the check on loops, which refuses 0 as a tween that never plays.
             EXPECT_EQ(tween->loops, -1);
             EXPECT_EQ(tween->loopType, LoopType::Yoyo);
             // The length is asserted first because the next line reads the key at index 1.
             ASSERT_EQ(tween->easeCurve.length(), 2);
             EXPECT_FLOAT_EQ(tween->easeCurve.keys()[1].inTangent, 2);
         }},
        {"user interface",
         R"([{"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 3,
               "scaleMode": "ScaleWithScreenSize", "referenceResolution": [720, 1280],
               "matchWidthOrHeight": 1}],
              "children": [{"name": "Bar", "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -20], "sizeDelta": [-40, 60]},
                {"type": "Image", "color": "#2973FF", "imageType": "Filled", "fillMethod": "Radial360",
                 "fillOrigin": 2, "fillAmount": 0.3, "raycastTarget": false},
                {"type": "Text", "text": "Level 1", "fontSize": 28, "alignment": "MiddleCenter",
                 "fontStyle": "Bold"},
                {"type": "Button", "interactable": false,
                 "onClickMessages": [{"target": "Canvas", "message": "OnPlay"}]}]}]}])",
         [](const auto& roots) {
             auto* canvas = T::Find<Canvas>(roots, "Canvas");
             ASSERT_NE(canvas, nullptr);
             EXPECT_EQ(canvas->sortingOrder, 3);
             EXPECT_EQ(canvas->scaleMode, CanvasScaleMode::ScaleWithScreenSize);
             EXPECT_EQ(canvas->referenceResolution, Vec2(720, 1280));
             auto* rect = T::Find<RectTransform>(roots, "Bar");
             ASSERT_NE(rect, nullptr);
             EXPECT_EQ(rect->anchorMin(), Vec2(0, 1));
             EXPECT_EQ(rect->anchorMax(), Vec2(1, 1));
             EXPECT_EQ(rect->pivot(), Vec2(0.5f, 1));
             EXPECT_EQ(rect->anchoredPosition(), Vec2(0, -20));
             EXPECT_EQ(rect->sizeDelta(), Vec2(-40, 60));
             auto* image = T::Find<Image>(roots, "Bar");
             // The field is called type in the code but "imageType" in content, because "type" in
             // a component's JSON already says which component it is.
             EXPECT_EQ(image->type, ImageType::Filled);
             EXPECT_EQ(image->fillMethod, FillMethod::Radial360);
             EXPECT_FLOAT_EQ(image->fillAmount(), 0.3f);
             EXPECT_FALSE(image->raycastTarget);
             auto* text = T::Find<Text>(roots, "Bar");
             EXPECT_EQ(text->text, "Level 1");
             EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
             EXPECT_EQ(text->fontStyle, FontStyle::Bold);
             auto* button = T::Find<Button>(roots, "Bar");
             EXPECT_FALSE(button->interactable);
             ASSERT_EQ(button->onClickMessages.size(), 1u);
             // "Canvas" names an object, not the Canvas component on it. The target is therefore
             // compared with the scene object that holds the canvas, which is also the button's
             // parent.
             EXPECT_EQ(button->onClickMessages[0].target.get(), &canvas->sceneObject());
             EXPECT_EQ(button->onClickMessages[0].message, "OnPlay");
         }},
    };
    for (const LoadCase& c : cases) {
        // Puts the row's name into the output of any failure below, including those raised inside
        // the row's check.
        SCOPED_TRACE(c.name);
        std::vector<ContentError> errors;
        const std::vector<SceneObject*> roots = Load(c.objects, errors);
        // errors[0] is safe to write here because gtest evaluates the streamed text only when the
        // assertion fails, and then the list has at least one entry.
        ASSERT_TRUE(errors.empty()) << errors[0].ToString();
        c.check(roots);
    }
}

// Runs a table of faulty components, each on an object "A", and compares where the error is placed
// and what it says. Each row must hold a single fault, since the loop accepts exactly one error.
TEST_F(ContentComponentsTest, BadValuesNameTheObjectAndTheField) {
    struct Case {
        const char* component;  // one component of an object "A"
        // The full path expected in the error, compared exactly. Some begin with "components[0]."
        // and others directly with the component's type, so a new row must give the form its rule
        // reports.
        const char* field;
        // Only a part of the error's message: the loop searches for it, so the wording around it
        // may change without breaking the row.
        const char* message;
    };
    const Case cases[] = {
        {R"({"type": "SphereCollider", "radius": 0})", "components[0].SphereCollider.radius",
         "0 must be above 0"},
        {R"({"type": "Rigidbody", "mass": -1})", "components[0].Rigidbody.mass",
         "-1 must be above 0"},
        {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "BoxCollider.size",
         "every side must be above 0"},
        {R"({"type": "CapsuleCollider", "direction": 3})",
         "components[0].CapsuleCollider.direction", "3 is above the maximum 2"},
        {R"({"type": "VirtualCamera", "body": {"yDamping": -0.5}})",
         "components[0].VirtualCamera.body.yDamping", "-0.5 is below the minimum 0"},
        {R"({"type": "VirtualCamera", "body": {"binding": "Orbit"}})",
         "components[0].VirtualCamera.body.binding", "Orbit"},
        {R"({"type": "PathMesh", "clipTo": 1.5, "channels": [{"profile": [{"points": [[0, 0], [1, 0]]}]}]})",
         "components[0].PathMesh.clipTo", "1.5 is above the maximum 1"},
        {R"({"type": "PathMesh", "channels": [{"count": 0, "profile": [{"points": [[0, 0], [1, 0]]}]}]})",
         "components[0].PathMesh.channels[0].count", "0 is below the minimum 1"},
        {R"({"type": "PathMesh"})", "PathMesh.channels", "at least one channel"},
        {R"({"type": "PathMesh", "channels": [{"profile": [{"points": [[0, 0]]}]}]})",
         "PathMesh.channels[0].profile[0].points", "at least two points"},
        {R"({"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 0], [0, 0, 5]]})",
         "SplinePath.points[1]", "repeats the point before it"},
        {R"({"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 5]], "ups": [[0, 1, 0]]})",
         "SplinePath.ups", "1 up directions for 2 points"},
        {R"({"type": "PathFollower", "startPercent": 2})",
         "components[0].PathFollower.startPercent", "2 is above the maximum 1"},
        {R"({"type": "Camera", "nearClipPlane": 10, "farClipPlane": 5})", "Camera.farClipPlane",
         "must lie beyond nearClipPlane 10"},
        {R"({"type": "MeshRenderer", "materials": [{"colour": "#FFFFFF"}]})",
         "components[0].MeshRenderer.materials[0].colour", "unknown field of Material"},
        {R"({"type": "Animator", "controller": {"layers": [{"states": [{"name": "Idle"}],
              "transitions": [{"to": "Jmp"}]}]}})",
         "components[0].Animator.controller.layers[0].transitions[0].to", "no state \"Jmp\""},
        {R"({"type": "Animator", "controller": {"layers": [{"states": [{"length": 1}]}]}})",
         "components[0].Animator.controller.layers[0].states[0].name", "required field"},
        {R"({"type": "TweenAnimation", "ease": "Wobble"})", "components[0].TweenAnimation.ease",
         "unknown ease \"Wobble\""},
        {R"({"type": "TweenAnimation", "loops": 0})", "TweenAnimation.loops",
         "0 cycles never play"},
        {R"({"type": "VirtualJoystick", "deadZone": 1.5})",
         "components[0].VirtualJoystick.deadZone", "1.5 is above the maximum 1"},
        {R"({"type": "AudioSource", "volume": 2})", "components[0].AudioSource.volume",
         "2 is above the maximum 1"},
        {R"({"type": "Image", "fillAmount": -0.1})", "components[0].Image.fillAmount",
         "-0.1 is below the minimum 0"},
        {R"({"type": "Button", "onClickMessages": [{"target": "Nowhere", "message": "Go"}]})",
         "components[0].Button.onClickMessages[0].target", "no object at path 'Nowhere'"},
        {R"({"type": "JointPoser", "clips": [{"state": "Idle"}]})", "JointPoser.clips[0].state",
         "no Animator to take the states from"},
        {R"({"type": "Animator", "controller": {"layers": [{"states": [{"name": "Idle"}]}]}},
            {"type": "JointPoser", "clips": [{"state": "Swim"}]})",
         "JointPoser.clips[0].state", "no state \"Swim\" on layer 0 of the Animator"},
        {R"({"type": "Animator", "controller": {"layers": [{"states": [{"name": "Idle"}]}]}},
            {"type": "JointPoser", "clips": [{"state": "Idle", "tracks": [
              {"joint": "Body/Arm", "keys": [{"time": 0}]}]}]})",
         "JointPoser.clips[0].tracks[0].joint", "no object \"Body/Arm\" below \"A\""},
        {R"({"type": "CameraStateMap", "states": [{"state": "Race", "camera": "A"}]})",
         "components[0].CameraStateMap.states[0].camera", "'A' has no VirtualCamera component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        std::vector<ContentError> errors;
        // The row's text is pasted into the component list, so a row can bring several components
        // separated by commas. The JointPoser rows use this to put an Animator on the same object.
        Load(std::string(R"([{"name": "A", "components": [)") + c.component + "]}]", errors);
        // Exactly one error also rules out follow-up errors caused by the same bad value. This
        // assertion can fail on an empty list as well as on a long one, so the text tests for
        // empty before it reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[0].ToString());
        const ContentError& e = errors[0];
        // The folder is joined with a text that uses forward slashes. Normalising gives the
        // platform's own separators, so the expected path has the same form as the reported one on
        // each system.
        EXPECT_EQ(e.file, (dir / "scenes/main.json").lexically_normal().string());
        // "A" is a root, so its path is its name alone.
        EXPECT_EQ(e.objectPath, "A");
        EXPECT_EQ(e.field, c.field);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
    }

    // A number no double can hold is a file error that says where it stands, not a crash.
    std::vector<ContentError> errors;
    // The largest double is about 1.8e308, so 1e999 fails while the JSON is being parsed, before
    // there is any object or component. That is why only the message is checked here, not an
    // object path or field.
    Load(R"([{"name": "A", "components": [{"type": "AudioSource", "volume": 1e999}]}])", errors);
    ASSERT_EQ(errors.size(), 1u);
    // Load writes this scene as one line, so the line must be 1. The text stops before the column
    // number, which leaves the exact column open.
    EXPECT_NE(errors[0].message.find("not valid JSON: line 1, column "), std::string::npos)
        << errors[0].ToString();
    // The parser's own reason must be passed on, with the number spelled as in the file, so that
    // an author can search for it.
    EXPECT_NE(errors[0].message.find("number overflow parsing '1e999'"), std::string::npos)
        << errors[0].ToString();
}

// Loads one object as a template, copies it with Instantiate and reads the values back from the
// copy. These components keep their values behind accessors, so the copy must carry over more than
// public fields.
TEST_F(ContentComponentsTest, CopiesKeepTheValuesSetThroughAccessors) {
    std::vector<ContentError> errors;
    const std::vector<SceneObject*> roots = Load(R"([{"name": "Body", "components": [
        {"type": "Rigidbody", "mass": 4, "useGravity": false},
        {"type": "CapsuleCollider", "radius": 0.2, "height": 3, "isTrigger": true},
        {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 6]]},
        {"type": "PathMesh", "clipFrom": 0.2, "clipTo": 0.7,
         "channels": [{"profile": [{"points": [[-1, 0], [1, 0]], "closed": false}], "count": 3}]}]}])",
                                                 errors);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    SceneObject& copy = Instantiate(*roots[0]);
    auto* rb = copy.GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    // The copy must have a body of its own; if both objects shared one, every comparison of values
    // below would hold without anything having been copied.
    EXPECT_NE(rb, roots[0]->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(rb->mass(), 4);
    EXPECT_FALSE(rb->useGravity());
    auto* capsule = copy.GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->height(), 3);
    EXPECT_TRUE(capsule->isTrigger());
    auto* mesh = copy.GetComponent<PathMesh>();
    // Both ends of the clip range are checked, since 0.2 and 0.7 lie inside the full range and a
    // copy that fell back to the whole path would show here.
    EXPECT_DOUBLE_EQ(mesh->clipFrom(), 0.2);
    EXPECT_DOUBLE_EQ(mesh->clipTo(), 0.7);
    // The count lives in the mesh's channel, so 3 shows that the list of channels was copied along
    // with the plain values.
    EXPECT_EQ(mesh->repetitionCount(), 3);
    // The copy meshes its own path, not the template's.
    EXPECT_EQ(mesh->path(), copy.GetComponent<SplinePath>());
    // The copied path must bring its points as well; a new SplinePath with an empty list would
    // pass the pointer check above.
    EXPECT_EQ(copy.GetComponent<SplinePath>()->pointCount(), 2);
}

}  // namespace
