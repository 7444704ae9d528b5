#pragma once
// A one-scene engine with the physics world installed, and a component that records the contact
// hooks it receives.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CharacterController.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/bullet/PhysicsWorld.h"

// One physics step per frame keeps step counts readable in tests.
inline constexpr double kStep = 0.02;

struct PhysicsScene {
    Engine engine;
    explicit PhysicsScene(std::function<void()> build) {
        InstallPhysics(engine);
        engine.SetBuildList({{"Test", std::move(build)}});
        engine.LoadScene(0);
        engine.RunFrames(1, kStep);
    }
    void Steps(int n) { engine.RunFrames(n, kStep); }
};

// Appends "<hook> <own object> <other object>" for every contact hook.
class ContactLog : public Component {
    TL_COMPONENT(ContactLog)
    std::vector<std::string>* log = nullptr;

protected:
    void OnTriggerEntered(Collider& other) override { Add("enter", other); }
    void OnTriggerStaying(Collider& other) override { Add("stay", other); }
    void OnTriggerExited(Collider& other) override { Add("exit", other); }

private:
    void Add(const char* hook, Collider& other) {
        if (log != nullptr) {
            log->push_back(std::string(hook) + " " + sceneObject().name() + " " +
                           other.sceneObject().name());
        }
    }
};

inline SceneObject& MakeBox(const char* name, Vec3 position, Vec3 size, bool trigger = false) {
    SceneObject& o = SceneObject::Create(name);
    o.SetPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return o;
}

inline SceneObject& MakeSphere(const char* name, Vec3 position, float radius,
                               bool trigger = false) {
    SceneObject& o = SceneObject::Create(name);
    o.SetPosition(position);
    auto& s = o.AddComponent<SphereCollider>();
    s.SetRadius(radius);
    s.SetIsTrigger(trigger);
    return o;
}
