/*
 * Keeps one set of counters per racing team in static storage, reached through Slot, which gives
 * null for a colour outside kTeams so that counting for it does nothing.
 */
#include "game/RaceStats.h"

std::array<RaceStats::Counts, RaceStats::kTeams.size()> RaceStats::_counts{};

RaceStats::Counts* RaceStats::Slot(TeamColor team) {
    for (size_t i = 0; i < kTeams.size(); ++i) {
        if (kTeams[i] == team)
            return &_counts[i];
    }
    return nullptr;
}

void RaceStats::Clear() {
    _counts = {};
}

void RaceStats::Gathered(TeamColor team) {
    if (Counts* c = Slot(team))
        ++c->gathered;
}

void RaceStats::Laid(TeamColor team) {
    if (Counts* c = Slot(team))
        ++c->laid;
}

// Fell(Red, Blue) adds one to Red's falls and one to Blue's stacksWon; with None as winner only
// the fall counts.
void RaceStats::Fell(TeamColor team, TeamColor winner) {
    if (Counts* c = Slot(team))
        ++c->falls;
    if (Counts* w = Slot(winner))
        ++w->stacksWon;
}

void RaceStats::GateUsed(TeamColor team) {
    if (Counts* c = Slot(team))
        ++c->gates;
}

void RaceStats::Rescued(TeamColor team) {
    if (Counts* c = Slot(team))
        ++c->rescues;
}

RaceStats::Counts RaceStats::Of(TeamColor team) {
    const Counts* c = Slot(team);
    return c != nullptr ? *c : Counts{};
}
