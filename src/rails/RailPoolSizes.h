#pragma once
// How many rails each rail pool of the running level needs so that none runs dry during play,
// read from what the scene holds:
//
// - one rail per spot of the pool's colour: a spot has at most one of its rails out at a time
//   (standing on it, hidden on it while its team is in another phase, carried, in a cart or
//   flying onto the track), so the spots of every phase can all be out at once;
// - one for the rail in hand: a used rail asks its spot for the next one before it goes back to
//   its pool, so with every spot's rail out the spot's next rail needs one more copy;
// - the rails the level's gates can add to a stack of that colour's team. Each gate is used once.
//   The largest stack a team brings to a gate is its computer characters' capacity, or, for a
//   character without one (the player), every rail of the team's largest phase; the growing gates
//   are then taken one after another, the adding ones first, as the worst order would.
//
// A stack fed by Grey rails of other teams can still pass that, and a pool then grows as it
// always may; the shipped levels stay within it.

#include <vector>

#include "game/TeamColor.h"
#include "rails/Pools.h"

class RailSpawner;
class RailGatherer;
class Multiplier;

class RailPoolSizes {
public:
    // What one team colour needs.
    struct Need {
        TeamColor color = TeamColor::None;
        Pools::Types poolType = Pools::Types::Example;
        int spots = 0;
        // Spots of the phase with the most.
        int largestPhase = 0;
        // The largest stack the team brings to a gate.
        int largestStack = 0;
        // Rails the gates can add to that stack, used in the worst order.
        int gateRails = 0;

        // The spots' rails, the one in hand, the gates' rails.
        int rails() const { return spots + (spots > 0 ? 1 : 0) + gateRails; }
    };

    // The needs of every colour of the rail catalogue (RailPrefabsManager), from the spots,
    // characters and gates of the running scene, inactive ones included.
    static RailPoolSizes OfRunningScene();
    // The same from given parts (tests, tools).
    static RailPoolSizes Of(const std::vector<RailSpawner*>& spots,
                            const std::vector<RailGatherer*>& gatherers,
                            const std::vector<Multiplier*>& gates);

    // Rails the pool of `poolType` needs: the sum over the colours it holds; 0 for a pool that
    // holds no rails.
    int RailsFor(Pools::Types poolType) const;
    const std::vector<Need>& needs() const { return _needs; }

    // A bound on the rails a gate's arithmetic can ask for, so that a huge amount cannot ask for
    // more copies than memory holds.
    static constexpr int kMostRails = 4096;

private:
    std::vector<Need> _needs;
};
