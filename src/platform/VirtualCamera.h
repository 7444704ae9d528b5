#pragma once
// Virtual cameras: several framings placed in the scene, one of them live, shown by the main
// camera through a CameraBrain with blends between them.
//
// A VirtualCamera computes its pose every late frame step: its body keeps it at a follow offset
// from the follow target (damped per axis), its aim turns it towards the look-at target plus a
// tracked-object offset (damped horizontally and vertically). The pose is written to the
// camera's own transform, so with the targets cleared it stays where it is, and a rig component
// may set its rotation directly when it has no look-at target. Noise shakes the output only,
// never the transform, so a shake leaves no drift behind.
//
// Damping is the time in seconds to close 99% of a gap, independent of the frame rate; 0 is
// exact. The live camera is the one an active CameraStateMap selects from its animator's state,
// otherwise the enabled camera with the highest priority (the latest enabled wins a tie).

#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/SceneGraph.h"

// A camera's output: what the main camera shows when this camera is live.
struct CameraPose {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60.0f;
};

// How the follow offset turns with the follow target.
enum class CameraBinding {
    World,      // the offset is in world axes
    TargetYaw,  // turned by the target's heading only (default)
    Target,     // turned by the target's full rotation
};

class VirtualCamera final : public Component {
    TL_COMPONENT(VirtualCamera)

    struct Body {
        Vec3 followOffset{0.0f, 0.0f, -10.0f};
        CameraBinding binding = CameraBinding::TargetYaw;
        float xDamping = 1.0f;
        float yDamping = 1.0f;
        float zDamping = 1.0f;

        TL_RECORD_FIELDS(Body, t) {
            t.Field("followOffset", &Body::followOffset).Position();
            t.Field("binding", &Body::binding);
            t.Field("xDamping", &Body::xDamping).Min(0).Duration();
            t.Field("yDamping", &Body::yDamping).Min(0).Duration();
            t.Field("zDamping", &Body::zDamping).Min(0).Duration();
        }
    };
    struct Aim {
        // In the look-at target's own axes.
        Vec3 trackedObjectOffset;
        float horizontalDamping = 0.5f;
        float verticalDamping = 0.5f;

        TL_RECORD_FIELDS(Aim, t) {
            t.Field("trackedObjectOffset", &Aim::trackedObjectOffset).Position();
            t.Field("horizontalDamping", &Aim::horizontalDamping).Min(0).Duration();
            t.Field("verticalDamping", &Aim::verticalDamping).Min(0).Duration();
        }
    };
    // Smooth noise: a few sine channels per axis with phases of their own per camera.
    struct Noise {
        Vec3 positionAmplitude;  // units, in the camera's axes
        Vec3 rotationAmplitude;  // degrees of pitch, yaw, roll
        float frequency = 1.0f;  // cycles per second
        float amplitudeGain = 1.0f;
        float frequencyGain = 1.0f;

        TL_RECORD_FIELDS(Noise, t) {
            t.Field("positionAmplitude", &Noise::positionAmplitude).Size();
            t.Field("rotationAmplitude", &Noise::rotationAmplitude).Angle();
            t.Field("frequency", &Noise::frequency).Min(0).Speed();
            t.Field("amplitudeGain", &Noise::amplitudeGain).Min(0).Ratio();
            t.Field("frequencyGain", &Noise::frequencyGain).Min(0).Ratio();
        }
    };

    // --- designer-set
    int priority = 10;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    float fieldOfView = 60.0f;
    Body body;
    Aim aim;
    Noise noise;
    // A target that moves farther than this in one frame has been teleported (a looping cart
    // jumping back to its start): the camera cuts to it instead of damping across the scene.
    // 0 (the default) never cuts.
    float cutDistance = 0.0f;

    // --- use
    void ClearTargets() {
        follow = nullptr;
        lookAt = nullptr;
    }
    // The next update snaps to the targets instead of damping towards them; call it when code
    // moves a target by less than cutDistance and still wants a cut.
    void InvalidatePreviousState() { _previousValid = false; }
    // Times the camera cut to a teleported target; for tests and tools.
    int cutCount() const { return _cuts; }
    // This frame's output, noise included; valid after the camera has been updated once.
    const CameraPose& pose() const { return _pose; }

    // --- called by CameraBrain (once per frame, however many brains ask)
    void UpdateCamera(float deltaTime);
    unsigned activationOrder() const { return _activationOrder; }

    void RemapReferences(const ObjectRemap& remap) override;

    TL_FIELDS(VirtualCamera, t) {
        t.Field("priority", &VirtualCamera::priority);
        t.Field("follow", &VirtualCamera::follow);
        t.Field("lookAt", &VirtualCamera::lookAt);
        t.Field("fieldOfView", &VirtualCamera::fieldOfView).Range(1, 179);
        t.Field("body", &VirtualCamera::body);
        t.Field("aim", &VirtualCamera::aim);
        t.Field("noise", &VirtualCamera::noise);
        t.Field("cutDistance", &VirtualCamera::cutDistance).Min(0).Size();
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Vec3 NoiseChannel(int axisBase, float time) const;
    // True if a target jumped by more than cutDistance since the last update.
    bool TargetTeleported() const;

    bool _previousValid = false;
    // Where the targets were at the last update, and which objects they were.
    const SceneObject* _followSeenOf = nullptr;
    const SceneObject* _lookAtSeenOf = nullptr;
    Vec3 _followSeen;
    Vec3 _lookAtSeen;
    int _cuts = 0;
    int _updatedFrame = -1;
    unsigned _activationOrder = 0;
    float _noiseTime = 0.0f;
    CameraPose _pose;
};

// Maps the states of an animator to virtual cameras: while it is active, the camera of the
// animator's current state is live (a state without a camera leaves the choice to priorities).
class CameraStateMap final : public Component {
    TL_COMPONENT(CameraStateMap)

    struct Entry {
        std::string state;
        Ref<VirtualCamera> camera;

        TL_RECORD_FIELDS(Entry, t) {
            t.Field("state", &Entry::state).Required();
            t.Field("camera", &Entry::camera);
        }
    };

    // --- designer-set
    // Null: the animator on this object.
    Ref<Animator> animator;
    int layer = 0;
    std::vector<Entry> states;

    // The camera the animator's current state selects, if it is enabled; else null.
    VirtualCamera* SelectedCamera() const;

    void RemapReferences(const ObjectRemap& remap) override;

    TL_FIELDS(CameraStateMap, t) {
        t.Field("animator", &CameraStateMap::animator);
        t.Field("layer", &CameraStateMap::layer).Min(0);
        t.Field("states", &CameraStateMap::states);
    }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

enum class CameraBlendStyle { Cut, Linear, EaseIn, EaseOut, EaseInOut };

struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2.0f;  // seconds
    // Blend weight 0..1 at progress t 0..1.
    float Weight(float t) const;

    TL_RECORD_FIELDS(CameraBlend, table) {
        table.Field("style", &CameraBlend::style);
        table.Field("time", &CameraBlend::time).Min(0).Duration();
    }
};

// On the main camera object: each late frame step it updates the virtual cameras and moves its
// own transform to the live one's pose, blending when the live camera changes.
class CameraBrain final : public Component {
    TL_COMPONENT(CameraBrain)

    // A blend for a particular pair, by the cameras' object names; "*" matches any camera.
    struct CustomBlend {
        std::string from;
        std::string to;
        CameraBlend blend;

        TL_RECORD_FIELDS(CustomBlend, t) {
            t.Field("from", &CustomBlend::from).Required();
            t.Field("to", &CustomBlend::to).Required();
            t.Field("blend", &CustomBlend::blend);
        }
    };

    // --- designer-set
    CameraBlend defaultBlend;
    std::vector<CustomBlend> customBlends;
    // Blends and damping run in real time, unaffected by the time scale.
    bool ignoreTimeScale = false;

    // --- state (for the renderer and tests)
    VirtualCamera* liveCamera() const { return _live.get(); }
    bool isBlending() const { return _blendTime > 0.0f; }
    float currentFieldOfView() const { return _output.fieldOfView; }
    const CameraPose& currentPose() const { return _output; }

    TL_FIELDS(CameraBrain, t) {
        t.Field("defaultBlend", &CameraBrain::defaultBlend);
        t.Field("customBlends", &CameraBrain::customBlends);
        t.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
    }

protected:
    void OnEnabled() override;
    void OnLateFrameStep() override;

private:
    VirtualCamera* ChooseLive() const;
    CameraBlend BlendBetween(const VirtualCamera* from, const VirtualCamera& to) const;

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _from;  // null while blending from a frozen pose
    CameraPose _fromPose;
    float _blendTime = 0.0f;  // 0: not blending
    float _blendElapsed = 0.0f;
    CameraBlendStyle _blendStyle = CameraBlendStyle::Cut;
    bool _hasOutput = false;
    CameraPose _output;
};

TL_ENUM_NAMES(CameraBinding, {CameraBinding::World, "World"},
              {CameraBinding::TargetYaw, "TargetYaw"}, {CameraBinding::Target, "Target"});
TL_ENUM_NAMES(CameraBlendStyle, {CameraBlendStyle::Cut, "Cut"},
              {CameraBlendStyle::Linear, "Linear"}, {CameraBlendStyle::EaseIn, "EaseIn"},
              {CameraBlendStyle::EaseOut, "EaseOut"}, {CameraBlendStyle::EaseInOut, "EaseInOut"});
