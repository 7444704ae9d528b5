#pragma once
// Paints the parts of a prefab in its team's colour: a character's shirt and cap, a cart's tub,
// a track's laid and ghost meshes. The team is one value on the instance, so a level places a
// Red miner by overriding `teamColor` alone. The colours are TeamColors (platform/Rendering.h);
// each part may be see-through (a ghost track) or shaded darker (trim).

#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"

class TeamPaint : public Component {
    TL_COMPONENT(TeamPaint)

    struct Part {
        // An object with a ProceduralMesh (its colour is set) or a MeshRenderer (its first
        // material is replaced by a recoloured copy).
        Ref<SceneObject> target;
        // Below 1: drawn see-through.
        float alpha = 1.0f;
        // Multiplies the colour: below 1 darker.
        float shade = 1.0f;

        TL_RECORD_FIELDS(Part, t) {
            t.Field("target", &Part::target).Required();
            t.Field("alpha", &Part::alpha).Range(0, 1);
            t.Field("shade", &Part::shade).Range(0, 2);
        }
    };

    // --- designer-set
    TeamColor teamColor = TeamColor::Blue;
    std::vector<Part> parts;

    // The colour a team reads as on screen (Grey for Grey and None).
    static Color ColorOf(TeamColor team);
    // Paints every part now; done when created, and again after a change of team.
    void Paint();

    TL_FIELDS(TeamPaint, t) {
        t.Field("teamColor", &TeamPaint::teamColor);
        t.Field("parts", &TeamPaint::parts);
    }
    // Every part needs something to paint.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
};
