#include "BuildList.h"

#include "platform/SceneGraph.h"
#include "platform/Time.h"

namespace {
// Turns its object at a steady rate: a scene that visibly runs until content files exist.
class Spinner : public Component {
    TL_COMPONENT(Spinner)
    float degreesPerSecond = 90.0f;

protected:
    void OnFrameStep() override { sceneObject().Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};
}  // namespace

std::vector<SceneEntry> MakeBuildList() {
    return {
        {"Showcase",
         [] {
             SceneObject& ground = SceneObject::Create("Ground");
             ground.SetLocalScale({20, 1, 20});
             SceneObject& spinner = SceneObject::Create("Spinner");
             spinner.SetPosition({0, 1, 0});
             spinner.AddComponent<Spinner>();
         }},
    };
}
