/*
 * Reports too few podium places and unset ones as separate content errors, and lets the first
 * podium created claim Instance.
 */
#include "game/FinalStandings.h"

#include <string>

void FinalStandings::CheckContent(FieldContext& context) const {
    FieldContext::Scope field(context, "standingLocations");
    if (standingLocations.size() < 3) {
        context.Error("needs three places, one per team, not " +
                      std::to_string(standingLocations.size()));
    }
    // A fourth place passes the count above, yet an empty one is still reported by its index.
    for (size_t i = 0; i < standingLocations.size(); ++i) {
        if (!standingLocations[i]) {
            FieldContext::Scope element(context, fields_detail::IndexSegment(i));
            context.Error("must name an object of the scene");
        }
    }
}

void FinalStandings::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}
