/*
 * Finds, checks and tweens the virtual camera beside a rig component; a missing one is logged by
 * Find and becomes a content error in Require.
 */
#include "camera/RigCamera.h"

#include "platform/Log.h"

VirtualCamera* RigCamera::Find(const Component& rig) {
    VirtualCamera* camera = rig.GetComponent<VirtualCamera>();
    if (camera == nullptr) {
        Log::Errorf("{} on \"{}\": no VirtualCamera on its object", rig.TypeName(),
                    rig.sceneObject().name());
    }
    return camera;
}

void RigCamera::Require(const Component& rig, FieldContext& context) {
    if (rig.GetComponent<VirtualCamera>() == nullptr)
        context.Error("needs a VirtualCamera on the same object");
}

Tween RigCamera::TweenFollowOffset(const Ref<VirtualCamera>& camera, Vec3 end, float duration) {
    // Both callbacks capture the reference by value, so they do not depend on the caller's
    // variable, and test it on each call: a null camera reads as a default Vec3 and is not
    // written.
    return Tween::To([camera] { return camera ? camera->body.followOffset : Vec3(); },
                     [camera](Vec3 value) {
                         if (VirtualCamera* c = camera.get())
                             c->body.followOffset = value;
                     },
                     end, duration);
}
