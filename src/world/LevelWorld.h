#pragma once
// The world around a race, built in code from its palette when the level first runs: the
// ground's surface as tiles with the yards marked in their team colours, the cliff below the
// ground's rim and the land around it, rocks, plants, props and a fence at the edges, hills on
// the horizon and a sky dome that follows the camera. Everything static is merged into three
// meshes (the ground and land, the scenery, the sky), so the world costs three draw calls
// however much stands in it.
//
// The ground is the scene's object named `groundName` (its mesh's box gives the play area); its
// own flat mesh is switched off. Layouts come from `seed` through a generator of our own, never
// the engine's, so building the world leaves the race's random sequence untouched.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Mesh.h"
#include "platform/SceneGraph.h"
#include "world/WorldPalette.h"

class LevelWorld : public Component {
    TL_COMPONENT(LevelWorld)
public:
    // --- designer settings
    LevelTheme theme = LevelTheme::Quarry;
    std::vector<WorldPalette> palettes;
    std::string groundName = "Ground";
    int32_t seed = 1;
    // Width of the band around the ground where scenery stands.
    float sceneryBand = 22.0f;
    // Distance of the hills from the ground's centre, and of the sky dome from the camera.
    float hillDistance = 110.0f;
    float skyRadius = 170.0f;
    // Room left around a rail grid inside its yard's mark.
    float yardMargin = 1.2f;

    TL_FIELDS(LevelWorld, t) {
        t.Field("theme", &LevelWorld::theme);
        t.Field("palettes", &LevelWorld::palettes).MaxItems(16).Required();
        t.Field("groundName", &LevelWorld::groundName);
        t.Field("seed", &LevelWorld::seed);
        t.Field("sceneryBand", &LevelWorld::sceneryBand).Range(0, 200).Size();
        t.Field("hillDistance", &LevelWorld::hillDistance).Range(10, 400).Size();
        t.Field("skyRadius", &LevelWorld::skyRadius).Range(10, 450).Size();
        t.Field("yardMargin", &LevelWorld::yardMargin).Range(0, 20).Size();
    }
    // A palette for the chosen theme, and no theme twice.
    void CheckContent(FieldContext& context) const;

    // --- what was built (null before the first run or without a ground)
    // The palette of `theme`, or the first.
    const WorldPalette& palette() const;
    SceneObject* groundSurface() const { return _surface.get(); }
    SceneObject* scenery() const { return _scenery.get(); }
    SceneObject* sky() const { return _sky.get(); }
    // The play area's top face, from the ground.
    const Bounds& playArea() const { return _area; }
    // Rail grids marked in their team's colour.
    int markedYards() const { return _markedYards; }

    // Builds the world now (the first run does it once); tests and tools call it directly.
    void Build();

protected:
    void OnFirstRun() override;
    void OnLateFrameStep() override;

private:
    SceneObject& MakePart(const char* name, std::shared_ptr<const Mesh> mesh, bool lit,
                          bool castShadows, bool receiveShadows);

    bool _built = false;
    Bounds _area;
    int _markedYards = 0;
    Ref<SceneObject> _surface;
    Ref<SceneObject> _scenery;
    Ref<SceneObject> _sky;
};
