#pragma once
// What each team did in the level being played: rails gathered and laid, falls, stacks won in
// fights, gates used, and the times the stuck-walk watch put a character beside its cart. The
// gameplay code counts where each thing happens; the level's game state controller clears the
// counts when the level is created. Plain counters in fixed storage: counting allocates nothing.

#include <array>

#include "game/TeamColor.h"

class RaceStats {
public:
    struct Counts {
        int gathered = 0;
        int laid = 0;
        int falls = 0;
        int stacksWon = 0;
        int gates = 0;
        int rescues = 0;
    };

    // The racing teams, in the order their lines are written.
    static constexpr std::array<TeamColor, 3> kTeams{TeamColor::Blue, TeamColor::Red,
                                                     TeamColor::Green};

    static void Clear();
    static void Gathered(TeamColor team);
    static void Laid(TeamColor team);
    // A character of `team` fell; `winner` is the team whose bigger stack knocked it down (None
    // for a fall outside a fight).
    static void Fell(TeamColor team, TeamColor winner);
    static void GateUsed(TeamColor team);
    static void Rescued(TeamColor team);

    // The counts of a racing team; all zero for any other colour.
    static Counts Of(TeamColor team);

private:
    static Counts* Slot(TeamColor team);
    static std::array<Counts, kTeams.size()> _counts;
};
