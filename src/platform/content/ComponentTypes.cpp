// The engine's own component types that content files may name.
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/CharacterController.h"
#include "platform/Fields.h"
#include "platform/JointPoser.h"
#include "platform/Mesh.h"
#include "platform/PathFollower.h"
#include "platform/PathMesh.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SplinePath.h"
#include "platform/VirtualCamera.h"
#include "platform/VirtualJoystick.h"
#include "platform/content/ProceduralMesh.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// The registry is built and filled on the first call, and later calls return the same object; the
// language runs this static's initializer once even if threads race to it. It is allocated and not
// deleted here, so it stays usable while other statics are being destroyed at exit. The reference
// is not const: a type added through it is seen by everyone who uses this registry. To let content
// name a new engine component, include its header above and give it an Add line here.
ComponentRegistry& ComponentRegistry::Default() {
    static ComponentRegistry* registry = [] {
        // A local pointer is filled before it is returned, so the static gets its value once the
        // whole list is in place and no caller sees half a registry.
        auto* r = new ComponentRegistry();
        // Meshes and what draws them.
        r->Add<ProceduralMesh>();
        r->Add<MeshFilter>();
        r->Add<MeshRenderer>();
        r->Add<TrailRenderer>();
        r->Add<ParticleEffect>();
        r->Add<TextLabel3D>();
        r->Add<Camera>();
        r->Add<SceneLighting>();
        // Paths.
        r->Add<SplinePath>();
        r->Add<PathFollower>();
        r->Add<PathMesh>();
        // Physics.
        r->Add<Rigidbody>();
        r->Add<ConstantForce>();
        r->Add<BoxCollider>();
        r->Add<SphereCollider>();
        r->Add<CapsuleCollider>();
        r->Add<CharacterController>();
        // Animation, cameras, input, sound.
        r->Add<Animator>();
        r->Add<JointPoser>();
        r->Add<VirtualCamera>();
        r->Add<CameraBrain>();
        r->Add<CameraStateMap>();
        r->Add<VirtualJoystick>();
        r->Add<AudioSource>();
        r->Add<TweenAnimation>();
        // User interface.
        r->Add<Canvas>();
        r->Add<RectTransform>();
        r->Add<Image>();
        r->Add<Text>();
        r->Add<Button>();
        return r;
    }();
    return *registry;
}
