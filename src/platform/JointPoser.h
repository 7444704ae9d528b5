#pragma once
// Joint poses for animator states: the Animator is a state machine without poses; a JointPoser on
// the same object gives its states a look by turning and moving child objects (arms, legs, a head,
// a cart handle) over each state's normalised time.
//
// A clip belongs to one state of one animator layer and holds a track per joint: keys at
// normalised times (0 = the state's start, 1 = its end) with a rotation (Euler degrees) and a
// position offset, both on top of the joint's rest pose (its local pose when the poser was
// created). Looping states wrap the clip; others hold its last key. Higher layers override the
// joints their current clip animates, so a layer-1 state can pose the arms over a layer-0 run.
// When any layer changes state, the whole pose blends from what was on screen to the new one over
// `blendTime` seconds, so state changes never snap.
//
// The poser runs in the late frame step, after the animator's frame step. Bindings are made once
// when it is created; a steady frame allocates nothing.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Animation.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

enum class JointInterpolation {
    Smooth,  // eases in and out of every key: swings read naturally
    Linear,
    Step,  // holds each key until the next
};

TL_ENUM_NAMES(JointInterpolation, {JointInterpolation::Smooth, "Smooth"},
              {JointInterpolation::Linear, "Linear"}, {JointInterpolation::Step, "Step"});

struct JointKey {
    float time = 0.0f;  // normalised time within the state, 0..1
    Vec3 rotation;      // Euler degrees, applied after the rest rotation
    Vec3 position;      // added to the rest position, in the parent's space

    TL_RECORD_FIELDS(JointKey, t) {
        t.Field("time", &JointKey::time).Range(0, 1);
        t.Field("rotation", &JointKey::rotation).Angle();
        t.Field("position", &JointKey::position).Position();
    }
};

struct JointTrack {
    std::string joint;  // path of the joint below the poser's object, "Body/ArmL"
    JointInterpolation interpolation = JointInterpolation::Smooth;
    std::vector<JointKey> keys;

    TL_RECORD_FIELDS(JointTrack, t) {
        t.Field("joint", &JointTrack::joint).Required();
        t.Field("interpolation", &JointTrack::interpolation);
        t.Field("keys", &JointTrack::keys).Required();
    }
};

struct JointClip {
    std::string state;  // a state of the animator's `layer`
    int layer = 0;
    std::vector<JointTrack> tracks;

    TL_RECORD_FIELDS(JointClip, t) {
        t.Field("state", &JointClip::state).Required();
        t.Field("layer", &JointClip::layer).Range(0, 15);
        t.Field("tracks", &JointClip::tracks);
    }
};

// The pose of one joint, relative to its rest pose.
struct JointPose {
    Vec3 rotation;  // Euler degrees
    Vec3 position;
};

class JointPoser final : public Component {
    TL_COMPONENT(JointPoser)

    // --- designer-set
    // The animator whose states are posed; null: the one on this object.
    Ref<Animator> animator;
    // Seconds of the cross-fade when a layer changes state; 0 snaps.
    float blendTime = 0.15f;
    std::vector<JointClip> clips;

    // --- evaluation (also for tools and tests)
    // A track at a normalised time: its keys interpolated, the first or last key beyond them.
    static JointPose Sample(const JointTrack& track, float time);

    // --- state, for tests
    int jointCount() const { return static_cast<int>(_joints.size()); }
    bool isBlending() const { return _blendElapsed < _blendDuration; }
    // The clip the layer's current state plays; null when it has none.
    const JointClip* CurrentClip(int layer) const;

    // The field table, spelled out (TL_FIELDS) because a copy also takes the rest poses: a copy of
    // a posed character must not mistake the pose it was copied in for its rest.
    static std::unique_ptr<Component> CloneWithFields(const JointPoser& original);
    void RemapFieldReferences(const ObjectRemap& remap) override {
        FieldsOf<JointPoser>().Remap(this, remap);
    }
    static void DescribeFields(FieldTable<JointPoser>& t) {
        t.Field("animator", &JointPoser::animator);
        t.Field("blendTime", &JointPoser::blendTime).Min(0).Duration();
        t.Field("clips", &JointPoser::clips);
    }
    // Every joint path names an object below this one, keys run forward in time, each clip names
    // a state of its layer, and no state has two clips.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnLateFrameStep() override;

private:
    struct Joint {
        Ref<SceneObject> object;
        Vec3 restPosition;
        Quat restRotation;
        JointPose from;    // the pose on screen when the last blend began
        JointPose target;  // this frame's pose from the clips
        JointPose shown;   // what was last written
    };
    struct LayerPlayback {
        int stateHash = 0;
        float lastTime = 0.0f;
        float clipTime = 0.0f;  // the normalised time the clip is sampled at
        int clip = -1;
        bool started = false;
    };

    void Bind();
    int FindClip(int layer, int stateHash) const;

    Ref<Animator> _source;
    std::vector<Joint> _joints;
    std::vector<int> _clipStateHashes;
    // Per clip, per track: the joint it poses (-1 when its path named nothing).
    std::vector<std::vector<int>> _trackJoints;
    std::vector<LayerPlayback> _layers;
    // Rest poses handed over by the original when this poser is a copy, in joint order.
    std::vector<std::pair<Vec3, Quat>> _copiedRest;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
    bool _bound = false;
};
