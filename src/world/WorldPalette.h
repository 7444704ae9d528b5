#pragma once
// One look of the world around a race: the colours, sizes and counts LevelWorld builds a theme
// from. The world prefab holds one palette per theme; a level picks one by its `theme`.

#include <cstdint>

#include "platform/Fields.h"
#include "platform/Math.h"

// What grows and stands at the edges: rocks everywhere, then cacti (Desert), mine props and
// timber (Quarry) or trees (Meadow).
enum class LevelTheme : int32_t { Quarry = 0, Desert = 1, Meadow = 2 };

TL_ENUM_NAMES(LevelTheme, {LevelTheme::Quarry, "Quarry"}, {LevelTheme::Desert, "Desert"},
              {LevelTheme::Meadow, "Meadow"});

struct WorldPalette {
    LevelTheme theme = LevelTheme::Quarry;
    // --- the play ground: tiles of tileSize metres, each a shade between groundColor and
    // groundColorB, tileGap of their size left as grout
    Color groundColor = Color(0.80f, 0.74f, 0.60f, 1.0f);
    Color groundColorB = Color(0.74f, 0.67f, 0.52f, 1.0f);
    Color groutColor = Color(0.62f, 0.56f, 0.44f, 1.0f);
    float tileSize = 2.0f;
    float tileGap = 0.06f;
    // How far a yard's tiles lean to its team colour (0 none, 1 the colour itself).
    float yardTint = 0.22f;
    // --- the cliff below the ground's rim and the land around it, cliffDepth lower
    Color cliffColor = Color(0.55f, 0.45f, 0.36f, 1.0f);
    float cliffDepth = 4.0f;
    Color landColor = Color(0.70f, 0.62f, 0.46f, 1.0f);
    Color landColorB = Color(0.62f, 0.55f, 0.40f, 1.0f);
    // --- scenery
    Color rockColor = Color(0.52f, 0.48f, 0.45f, 1.0f);
    Color woodColor = Color(0.50f, 0.34f, 0.20f, 1.0f);
    Color plantColor = Color(0.30f, 0.55f, 0.28f, 1.0f);
    Color accentColor = Color(0.85f, 0.35f, 0.20f, 1.0f);
    int32_t rockCount = 40;
    int32_t plantCount = 20;
    int32_t propCount = 12;
    bool fence = true;
    // --- the horizon
    Color hillColor = Color(0.62f, 0.58f, 0.55f, 1.0f);
    Color hillColorB = Color(0.52f, 0.50f, 0.50f, 1.0f);
    float hillHeight = 24.0f;
    Color skyTop = Color(0.36f, 0.60f, 0.90f, 1.0f);
    // Also the fog's colour, so far land melts into the sky.
    Color skyHorizon = Color(0.80f, 0.88f, 0.95f, 1.0f);

    TL_RECORD_FIELDS(WorldPalette, t) {
        t.Field("theme", &WorldPalette::theme);
        t.Field("groundColor", &WorldPalette::groundColor);
        t.Field("groundColorB", &WorldPalette::groundColorB);
        t.Field("groutColor", &WorldPalette::groutColor);
        t.Field("tileSize", &WorldPalette::tileSize).Range(0.25, 50).Size();
        t.Field("tileGap", &WorldPalette::tileGap).Range(0, 0.5).Ratio();
        t.Field("yardTint", &WorldPalette::yardTint).Range(0, 1).Ratio();
        t.Field("cliffColor", &WorldPalette::cliffColor);
        t.Field("cliffDepth", &WorldPalette::cliffDepth).Range(0.1, 100).Size();
        t.Field("landColor", &WorldPalette::landColor);
        t.Field("landColorB", &WorldPalette::landColorB);
        t.Field("rockColor", &WorldPalette::rockColor);
        t.Field("woodColor", &WorldPalette::woodColor);
        t.Field("plantColor", &WorldPalette::plantColor);
        t.Field("accentColor", &WorldPalette::accentColor);
        t.Field("rockCount", &WorldPalette::rockCount).Range(0, 400);
        t.Field("plantCount", &WorldPalette::plantCount).Range(0, 400);
        t.Field("propCount", &WorldPalette::propCount).Range(0, 400);
        t.Field("fence", &WorldPalette::fence);
        t.Field("hillColor", &WorldPalette::hillColor);
        t.Field("hillColorB", &WorldPalette::hillColorB);
        t.Field("hillHeight", &WorldPalette::hillHeight).Range(0, 200).Size();
        t.Field("skyTop", &WorldPalette::skyTop);
        t.Field("skyHorizon", &WorldPalette::skyHorizon);
    }
};
