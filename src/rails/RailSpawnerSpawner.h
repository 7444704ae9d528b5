#pragma once
// Lays out a rectangular grid of rail spots when created, so a designer places one grid object
// instead of many spots: rows along the grid object's forward axis, columns along its right axis,
// each spot 0.25 above the grid's plane, all children of the grid object.

#include <cstdint>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class RailSpawnerSpawner : public Component {
    TL_COMPONENT(RailSpawnerSpawner)
public:
    // A spot template (a RailSpawner with its colour and phase set).
    Ref<SceneObject> railSpawnerPrefab;
    int32_t rows = 0;
    int32_t columns = 0;
    // Distance between rows, along forward; between columns, along right.
    float rowPadding = 0.0f;
    float columnPadding = 0.0f;

    // Height of every spot above the grid object.
    static constexpr float kSpotHeight = 0.25f;

    void SpawnSpawners();
    // World position of the spot at (row, column).
    Vec3 SpotPosition(int row, int column) const;

    TL_FIELDS(RailSpawnerSpawner, t) {
        t.Field("railSpawnerPrefab", &RailSpawnerSpawner::railSpawnerPrefab).Required();
        t.Field("rows", &RailSpawnerSpawner::rows).Range(1, 64).Required();
        t.Field("columns", &RailSpawnerSpawner::columns).Range(1, 64).Required();
        t.Field("rowPadding", &RailSpawnerSpawner::rowPadding).Size();
        t.Field("columnPadding", &RailSpawnerSpawner::columnPadding).Size();
    }
    // The template is a spot; in a scene its colour has a rail pool.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
};
