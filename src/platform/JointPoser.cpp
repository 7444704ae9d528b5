// Joint poses for animator states: binding, sampling and the blend between states.
#include "platform/JointPoser.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/Time.h"

namespace {
// Angles are blended number by number, not along the shortest turn: halfway from 350 to 10 degrees
// is 180. Nothing is clamped here, so callers keep `u` within 0 to 1.
JointPose Mix(const JointPose& a, const JointPose& b, float u) {
    return {Vec3::LerpUnclamped(a.rotation, b.rotation, u),
            Vec3::LerpUnclamped(a.position, b.position, u)};
}
// Maps 0 to 0 and 1 to 1 with zero slope at both ends; 0.2 becomes 0.04 * 2.6 = 0.104.
float SmoothStep(float u) {
    return u * u * (3.0f - 2.0f * u);
}
}  // namespace

JointPose JointPoser::Sample(const JointTrack& track, float time) {
    const std::vector<JointKey>& keys = track.keys;
    if (keys.empty())
        return {};
    // Written as a negated test so that a NaN time also lands on the first key.
    if (!(time > keys.front().time))
        return {keys.front().rotation, keys.front().position};
    if (time >= keys.back().time)
        return {keys.back().rotation, keys.back().position};
    // Finds the key pair around `time`. The two returns above leave at least two keys here, and
    // the `i + 2` bound keeps `i + 1` valid. For keys at 0, 0.5 and 1, time 0.6 stops at i = 1,
    // giving u = 0.1 / 0.5 = 0.2.
    size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].time <= time)
        ++i;
    const JointKey& a = keys[i];
    const JointKey& b = keys[i + 1];
    const JointPose from{a.rotation, a.position};
    const JointPose to{b.rotation, b.position};
    const float span = b.time - a.time;
    float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    switch (track.interpolation) {
        case JointInterpolation::Step:
            return from;
        case JointInterpolation::Linear:
            break;
        case JointInterpolation::Smooth:
            u = SmoothStep(u);
            break;
    }
    return Mix(from, to, u);
}

// Null as well for a layer out of range, which includes every layer until the first late step has
// filled `_layers`. The pointer leads into `clips`, so changing that list invalidates it.
const JointClip* JointPoser::CurrentClip(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(_layers.size()))
        return nullptr;
    const int clip = _layers[static_cast<size_t>(layer)].clip;
    return clip < 0 ? nullptr : &clips[static_cast<size_t>(clip)];
}

// Only the rest poses are handed over, in the original's joint order. The copy's own Bind finds
// its objects and uses these values in place of their current local poses. An original that has no
// joints yet hands over nothing.
std::unique_ptr<Component> JointPoser::CloneWithFields(const JointPoser& original) {
    std::unique_ptr<Component> copy = CloneByFields<JointPoser>(original);
    auto& poser = static_cast<JointPoser&>(*copy);
    for (const Joint& joint : original._joints)
        poser._copiedRest.emplace_back(joint.restPosition, joint.restRotation);
    return copy;
}

void JointPoser::OnCreated() {
    Bind();
}

// Must run before any pose is written, because it takes the joints' current local poses as their
// rest. It fills `_clipStateHashes` and `_trackJoints` parallel to `clips`, so `clips` must not
// change afterwards without binding again.
void JointPoser::Bind() {
    _bound = true;
    _source = animator ? animator.get() : GetComponent<Animator>();
    _joints.clear();
    _clipStateHashes.clear();
    _trackJoints.assign(clips.size(), {});
    for (size_t c = 0; c < clips.size(); ++c) {
        _clipStateHashes.push_back(Animator::StringToHash(clips[c].state));
        for (const JointTrack& track : clips[c].tracks) {
            SceneObject* object = sceneObject().Find(track.joint);
            int index = -1;
            if (object == nullptr) {
                Log::Warningf("JointPoser on \"{}\": no joint \"{}\" below it",
                              sceneObject().name(), track.joint);
            } else {
                // Joints are matched by object, so tracks in different clips that reach the same
                // object share one Joint, and with it one rest pose and one blend.
                for (size_t j = 0; j < _joints.size() && index < 0; ++j) {
                    if (_joints[j].object.get() == object)
                        index = static_cast<int>(j);
                }
                if (index < 0) {
                    index = static_cast<int>(_joints.size());
                    Joint joint;
                    joint.object = object;
                    joint.restPosition = object->localPosition();
                    joint.restRotation = object->localRotation();
                    // The same clips bind the same joints in the same order.
                    if (static_cast<size_t>(index) < _copiedRest.size()) {
                        joint.restPosition = _copiedRest[static_cast<size_t>(index)].first;
                        joint.restRotation = _copiedRest[static_cast<size_t>(index)].second;
                    }
                    _joints.push_back(joint);
                }
            }
            // Pushed even when it is -1, so that the entry positions stay in step with the clip's
            // tracks.
            _trackJoints[c].push_back(index);
        }
    }
    // The copied rests serve one binding only. Emptying `_layers` makes each layer start afresh,
    // so the next step shows its pose without a blend.
    _copiedRest.clear();
    _layers.clear();
    _blendElapsed = _blendDuration = 0.0f;
}

// The first match wins, so a second clip for the same state and layer would never play;
// CheckContent reports such pairs.
int JointPoser::FindClip(int layer, int stateHash) const {
    for (size_t c = 0; c < clips.size(); ++c) {
        if (clips[c].layer == layer && _clipStateHashes[c] == stateHash)
            return static_cast<int>(c);
    }
    return -1;
}

// Works in passes: follow each layer's state, gather the target poses, start or advance the blend,
// then write the joints. The blend start has to come before the writing, which overwrites `shown`.
void JointPoser::OnLateFrameStep() {
    if (!_bound)
        Bind();
    Animator* source = _source.get();
    if (source == nullptr || !source->controller())
        return;
    const int layerCount = source->layerCount();
    // A different layer count discards all playback, and the next pose then counts as a first one,
    // without a blend.
    if (static_cast<int>(_layers.size()) != layerCount)
        _layers.assign(static_cast<size_t>(layerCount), {});

    bool changed = false;
    for (int l = 0; l < layerCount; ++l) {
        const AnimatorStateInfo info = source->GetCurrentAnimatorStateInfo(l);
        // `lastTime` still holds the previous step's time here; it is updated only after the
        // restart test. With a negative speed time runs backwards normally, so that test is off.
        LayerPlayback& playback = _layers[static_cast<size_t>(l)];
        // Normalised time only runs backwards when the state was entered again.
        const bool restarted = source->speed >= 0.0f && info.normalizedTime < playback.lastTime;
        if (!playback.started || info.nameHash != playback.stateHash || restarted) {
            changed = changed || playback.started;  // the very first pose is not a change
            playback.started = true;
            playback.stateHash = info.nameHash;
            playback.clip = FindClip(l, info.nameHash);
        }
        playback.lastTime = info.normalizedTime;
        // A looping state at 2.25 samples the clip at 0.25; one that does not loop stays at 1 once
        // it passes its end.
        playback.clipTime = info.loop ? info.normalizedTime - std::floor(info.normalizedTime)
                                      : MathF::Clamp01(info.normalizedTime);
    }

    // Cleared each frame, so a joint that no current clip animates goes back to its rest pose.
    for (Joint& joint : _joints)
        joint.target = {};
    // Layers run from low to high and a later one replaces the joint's whole target, rotation and
    // position together, even where its track sets just one of them.
    for (const LayerPlayback& playback : _layers) {
        if (playback.clip < 0)
            continue;
        const JointClip& clip = clips[static_cast<size_t>(playback.clip)];
        const std::vector<int>& joints = _trackJoints[static_cast<size_t>(playback.clip)];
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            if (joints[t] >= 0)
                _joints[static_cast<size_t>(joints[t])].target =
                    Sample(clip.tracks[t], playback.clipTime);
        }
    }

    // Starting from `shown` lets a change in the middle of a blend carry on from the pose on
    // screen. Changes on several layers in one frame share this one blend.
    if (changed) {
        for (Joint& joint : _joints)
            joint.from = joint.shown;
        _blendElapsed = 0.0f;
        _blendDuration = blendTime;
    }
    float weight = 1.0f;
    // A blendTime of 0 never enters here, so the weight stays 1 and the pose snaps. Time is added
    // first: with 0.15 seconds and a 0.03 second frame, the first step is already at 0.2, weight
    // 0.104. The target keeps playing meanwhile.
    if (_blendElapsed < _blendDuration) {
        _blendElapsed += Time::deltaTime();
        weight = SmoothStep(MathF::Clamp01(_blendElapsed / _blendDuration));
    }

    for (Joint& joint : _joints) {
        SceneObject* object = joint.object.get();
        if (object == nullptr)
            continue;
        const JointPose pose =
            weight >= 1.0f ? joint.target : Mix(joint.from, joint.target, weight);
        // An unchanged pose is not written again, which spares the scene object needless updates
        // while a clip holds still.
        if (pose.rotation == joint.shown.rotation && pose.position == joint.shown.position &&
            !changed) {
            continue;
        }
        joint.shown = pose;
        // Built from the stored rest pose and not from the object's current one, so offsets do not
        // pile up from frame to frame.
        object->SetLocalPosition(joint.restPosition + pose.position);
        object->SetLocalRotation(joint.restRotation * Quat::Euler(pose.rotation));
    }
}

void JointPoser::CheckContent(FieldContext& context) const {
    // The same choice as in Bind, made anew so that the check does not depend on the poser being
    // bound.
    const Animator* source = animator ? animator.get() : GetComponent<Animator>();
    const AnimatorController* controller = source ? source->controller().get() : nullptr;
    FieldContext::Scope clipsScope(context, "clips");
    for (size_t c = 0; c < clips.size(); ++c) {
        const JointClip& clip = clips[c];
        FieldContext::Scope clipScope(context, fields_detail::IndexSegment(c));
        // Looks only at earlier clips, so a pair is reported once, on the later one.
        for (size_t earlier = 0; earlier < c; ++earlier) {
            if (clips[earlier].layer == clip.layer && clips[earlier].state == clip.state) {
                FieldContext::Scope scope(context, "state");
                context.Error(fmt::format("state \"{}\" of layer {} already has clips[{}]",
                                          clip.state, clip.layer, earlier));
            }
        }
        if (source == nullptr) {
            FieldContext::Scope scope(context, "state");
            context.Error(
                "no Animator to take the states from (set 'animator' or put one on "
                "this object)");
        } else if (controller != nullptr) {
            // Has to come before the state lookup, which indexes the layers. With 2 layers, clip
            // layers 0 and 1 pass and 2 is an error. An Animator without a controller skips both
            // tests.
            if (clip.layer >= static_cast<int>(controller->layers().size())) {
                FieldContext::Scope scope(context, "layer");
                context.Error(
                    fmt::format("the Animator has {} layer(s)", controller->layers().size()));
            } else if (controller->layers()[static_cast<size_t>(clip.layer)].FindState(
                           Animator::StringToHash(clip.state)) < 0) {
                FieldContext::Scope scope(context, "state");
                context.Error(fmt::format("no state \"{}\" on layer {} of the Animator", clip.state,
                                          clip.layer));
            }
        }
        FieldContext::Scope tracksScope(context, "tracks");
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            const JointTrack& track = clip.tracks[t];
            FieldContext::Scope trackScope(context, fields_detail::IndexSegment(t));
            // Bind merely warns about the same path and leaves the track without a joint; here it
            // is a content error.
            if (sceneObject().Find(track.joint) == nullptr) {
                FieldContext::Scope scope(context, "joint");
                context.Error(fmt::format("no object \"{}\" below \"{}\"", track.joint,
                                          sceneObject().name()));
            }
            FieldContext::Scope keysScope(context, "keys");
            if (track.keys.empty())
                context.Error("a track needs at least one key");
            for (size_t k = 1; k < track.keys.size(); ++k) {
                // Sample walks the keys in order and needs rising times. The negated test also
                // rejects equal times, such as 0.5 after 0.5, and NaN.
                if (!(track.keys[k].time > track.keys[k - 1].time)) {
                    FieldContext::Scope keyScope(context, fields_detail::IndexSegment(k));
                    FieldContext::Scope timeScope(context, "time");
                    context.Error(fmt::format("{} does not come after the previous key's {}",
                                              track.keys[k].time, track.keys[k - 1].time));
                }
            }
        }
    }
}
