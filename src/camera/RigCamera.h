#pragma once
// What the camera rig components share: each works on the VirtualCamera of its own object (its
// body's follow offset and dampings, its aim), found when the component is created.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/VirtualCamera.h"

class RigCamera {
public:
    // The virtual camera on the component's object; null (with a logged line) when there is none.
    static VirtualCamera* Find(const Component& rig);
    // A content error when the component's object carries no virtual camera.
    static void Require(const Component& rig, FieldContext& context);
    // Tweens the camera's follow offset from where it is to `end`; the tween stops if the camera
    // goes away.
    static Tween TweenFollowOffset(const Ref<VirtualCamera>& camera, Vec3 end, float duration);
};
