/*
 * Fills a grid with copies of the spot template at creation, placing each through SpotPosition.
 * SpawnSpawners keeps no record of its copies, so another call adds a second full set.
 */
#include "rails/RailSpawnerSpawner.h"

#include "platform/Log.h"
#include "rails/RailContentRules.h"

void RailSpawnerSpawner::OnCreated() {
    SpawnSpawners();
}

// With paddings 1.5 and 2, row 2, column 1 lies 3 forward, 2 right and 0.25 up the world's Y axis.
// Row 0, column 0 is above the grid object itself.
Vec3 RailSpawnerSpawner::SpotPosition(int row, int column) const {
    const SceneObject& grid = sceneObject();
    return grid.position() + grid.forward() * (rowPadding * static_cast<float>(row)) +
           grid.right() * (columnPadding * static_cast<float>(column)) +
           Vec3(0.0f, kSpotHeight, 0.0f);
}

void RailSpawnerSpawner::SpawnSpawners() {
    const SceneObject* spot = railSpawnerPrefab.get();
    if (spot == nullptr) {
        Log::Errorf("RailSpawnerSpawner {}: no spot template; the grid stays empty",
                    sceneObject().path());
        return;
    }
    const Quat rotation = sceneObject().rotation();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            Instantiate(*spot, SpotPosition(r, c), rotation, &sceneObject());
    }
}

void RailSpawnerSpawner::CheckContent(FieldContext& context) const {
    RailContentRules::CheckGrid(*this, context);
}
