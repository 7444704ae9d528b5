#pragma once
// The podium: the places where the crews gather when the race is over, in ranking order (place 1
// first). Its own position is what the second-place measurement compares the computer miners'
// distances with. A scene singleton: a second one destroys its own component.

#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class FinalStandings : public Component {
    TL_COMPONENT(FinalStandings)

    static inline Ref<FinalStandings> Instance;

    // --- designer settings
    std::vector<Ref<SceneObject>> standingLocations;

    TL_FIELDS(FinalStandings, t) {
        t.Field("standingLocations", &FinalStandings::standingLocations).Required();
    }
    // Three places, one per team, each naming an object.
    void CheckContent(FieldContext& context) const;

    const std::vector<Ref<SceneObject>>& GetStandingLocations() const { return standingLocations; }

protected:
    void OnCreated() override;
};
