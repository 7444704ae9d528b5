/*
 * Estimates the rails each colour needs by counting its spots, then working out how far the unused
 * gates could grow its largest stack. Of builds one Need per catalogue colour, and RailsFor adds
 * up the needs that share a pool. The stack must be settled before the gates are applied, because
 * what a multiplying gate adds depends on it.
 */
#include "rails/RailPoolSizes.h"

#include <algorithm>
#include <map>

#include "cart/Multiplier.h"
#include "crew/AIRailGatherer.h"
#include "crew/RailGatherer.h"
#include "platform/Rendering.h"  // the gate's label, for its field table
#include "platform/SceneGraph.h"
#include "rails/RailPrefabsManager.h"
#include "rails/RailSpawner.h"

namespace {

using MultiplyType = Multiplier::MultiplyType;

// A gate whose result grows a stack by the same amount whatever its size.
bool AddsAFewRails(const Multiplier& gate) {
    // The sign decides: a Decrement of -3 counts as adding, just like an Increment of 3, while an
    // Increment of -3 does not.
    const MultiplyType type = gate.values._multiplyType;
    const float amount = gate.values._amount;
    return (type == MultiplyType::Increment && amount > 0.0f) ||
           (type == MultiplyType::Decrement && amount < 0.0f);
}

// The stack after the gate, bounded; never smaller than before (a shrinking gate frees rails).
int AfterGate(const Multiplier& gate, int stack) {
    const int target = RailGatherer::GateTarget(gate.Multiply(static_cast<float>(stack)), stack);
    // std::clamp needs stack to be no more than kMostRails. Of caps the first stack and this line
    // caps each result, so that holds along the whole chain of gates.
    return std::clamp(target, stack, RailPoolSizes::kMostRails);
}

// Rails the gates can add to `stack`: the adding ones first, then the multiplying ones.
int GateRails(const std::vector<Multiplier*>& gates, int stack) {
    int after = stack;
    // From a stack of 10, a +5 gate and then a doubling one reach 30, so 20 extra rails; the other
    // order reaches only 25.
    for (const bool adding : {true, false}) {
        for (const Multiplier* gate : gates) {
            if (!gate->used() && AddsAFewRails(*gate) == adding)
                after = AfterGate(*gate, after);
        }
    }
    return after - stack;
}

}  // namespace

RailPoolSizes RailPoolSizes::OfRunningScene() {
    return Of(FindObjectsOfType<RailSpawner>(true), FindObjectsOfType<RailGatherer>(true),
              FindObjectsOfType<Multiplier>(true));
}

RailPoolSizes RailPoolSizes::Of(const std::vector<RailSpawner*>& spots,
                                const std::vector<RailGatherer*>& gatherers,
                                const std::vector<Multiplier*>& gates) {
    RailPoolSizes sizes;
    const RailPrefabsManager* catalogue = RailPrefabsManager::Instance.get();
    if (catalogue == nullptr)
        return sizes;
    for (const RailPrefabsManager::RailPrefabInfo& record : catalogue->railPrefabInfos()) {
        const bool seen = std::any_of(sizes._needs.begin(), sizes._needs.end(),
                                      [&](const Need& n) { return n.color == record.teamColor; });
        if (seen)  // the first record of a colour is the one that counts
            continue;
        Need need;
        need.color = record.teamColor;
        need.poolType = record.railPoolType;
        std::map<int, int> perPhase;
        for (const RailSpawner* spot : spots) {
            if (spot->railColorToSpawn() != need.color)
                continue;
            ++need.spots;
            // Spots in phases 1, 1 and 2 give spots = 3 and largestPhase = 2. The gatherer loop
            // below reads largestPhase, so this count has to finish first.
            need.largestPhase = std::max(need.largestPhase, ++perPhase[spot->phaseNo]);
        }
        bool hasCharacter = false;
        for (const RailGatherer* g : gatherers) {
            if (g->teamColor != need.color)
                continue;
            hasCharacter = true;
            const auto* computer = dynamic_cast<const AIRailGatherer*>(g);
            const int stack = computer != nullptr ? computer->capacity : need.largestPhase;
            // The lower bound is the largest stack so far, so capacities of 5 and then 3 leave 5.
            need.largestStack = std::clamp(stack, need.largestStack, kMostRails);
        }
        if (hasCharacter)
            need.gateRails = GateRails(gates, need.largestStack);
        sizes._needs.push_back(need);
    }
    return sizes;
}

int RailPoolSizes::RailsFor(Pools::Types poolType) const {
    int rails = 0;
    for (const Need& need : _needs) {
        if (need.poolType == poolType)
            rails += need.rails();
    }
    // The cap applies to the pool's total, not to each colour.
    return std::min(rails, kMostRails);
}
