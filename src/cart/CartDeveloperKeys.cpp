/*
 * Answers one key by filling the cart and then boarding its crew. The rails come from the pool of
 * the cart's colour and go in through ReceiveRail, so they count as the pile only after their
 * flight; boarding therefore runs as a delayed call.
 */
#include "cart/CartDeveloperKeys.h"

#include "cart/Cart.h"
#include "crew/RailGatherer.h"
#include "platform/Log.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailPrefabsManager.h"

namespace {
// Where the dropped rails start, above the cart, so that each flies its arc into the pile.
const Vec3 kDropHeight(0.0f, 3.0f, 0.0f);
}  // namespace

void CartDeveloperKeys::OnFrameStep() {
    if (dropRailsAndBoardKey != KeyCode::None && Input::GetKeyDown(dropRailsAndBoardKey))
        DropRailsAndBoard();
}

void CartDeveloperKeys::DropRailsAndBoard() {
    Cart* target = cart.get();
    PoolManager* pools = PoolManager::Instance.get();
    RailPrefabsManager* prefabs = RailPrefabsManager::Instance.get();
    if (target == nullptr || pools == nullptr || prefabs == nullptr) {
        Log::Warning("CartDeveloperKeys: no cart or no rail pools in this scene");
        return;
    }
    const Pools::Types pool = prefabs->GetRailPoolType(target->teamColor);
    const Vec3 above = target->sceneObject().position() + kDropHeight;
    for (int i = 0; i < railCount; ++i) {
        SceneObject* object = pools->Spawn(pool, above);
        Rail* rail = object != nullptr ? object->GetComponent<Rail>() : nullptr;
        // A rail that cannot be gathered goes back to its pool and no replacement is spawned: with
        // railCount 20 and two refusals, 18 rails fly.
        if (rail == nullptr || !rail->TryGather()) {
            if (object != nullptr)
                pools->Despawn(pool, object);
            continue;
        }
        target->ReceiveRail(*rail);
    }
    // The player may climb in only once the pile holds a landed rail.
    if (_boardCall.IsActive())
        _boardCall.Kill();
    // The flight time plus a margin: 0.5 s gives a call after 0.6 s. A second press has cancelled
    // the earlier call, so the crew waits for the newest load.
    _boardCall =
        Tween::DelayedCall(target->animationDuration + 0.1f, [this] { Board(); }).SetTarget(*this);
}

void CartDeveloperKeys::Board() {
    Cart* target = cart.get();
    if (target == nullptr)
        return;
    if (RailGatherer* m = miner.get())
        m->EnterCart(target->localPosOfMinerOnCart, true);
    if (RailGatherer* f = footBoy.get())
        f->EnterCart(target->localPosOfFootBoyOnCart, false);
}
