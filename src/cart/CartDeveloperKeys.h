#pragma once
// A developer shortcut of the test yards, kept in the game: one key drops a load of rails of the
// cart's colour into the cart (each thrown in as a gatherer throws it) and, once they have
// landed, boards the team's miner and foot boy, so the whole cart cycle can be watched and the
// cart pushed before anyone has gathered a rail.

#include <cstdint>

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"

class Cart;
class RailGatherer;

class CartDeveloperKeys : public Component {
    TL_COMPONENT(CartDeveloperKeys)

    // --- designer settings; None switches the shortcut off
    KeyCode dropRailsAndBoardKey = KeyCode::C;
    int32_t railCount = 20;
    Ref<Cart> cart;
    Ref<RailGatherer> miner;
    Ref<RailGatherer> footBoy;

    // What the key does: the rails into the cart now, the crew aboard once they landed.
    void DropRailsAndBoard();

    TL_FIELDS(CartDeveloperKeys, t) {
        t.Field("dropRailsAndBoardKey", &CartDeveloperKeys::dropRailsAndBoardKey);
        t.Field("railCount", &CartDeveloperKeys::railCount).Min(0);
        t.Field("cart", &CartDeveloperKeys::cart).Required();
        t.Field("miner", &CartDeveloperKeys::miner);
        t.Field("footBoy", &CartDeveloperKeys::footBoy);
    }

protected:
    void OnFrameStep() override;

private:
    void Board();

    Tween _boardCall;
};
