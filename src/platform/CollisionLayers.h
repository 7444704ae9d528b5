#pragma once
// The layer collision matrix: which of the 32 physics layers meet. Every pair meets until told
// otherwise (Physics::IgnoreLayerCollision); pairs of colliders, controllers and the controller's
// sweeps all ask it.

#include <cstdint>

#include "platform/LayerMask.h"

class CollisionLayers {
public:
    static bool Valid(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount; }

    // Both layers must be Valid.
    bool Collide(int a, int b) const { return ((_ignored[a] >> b) & 1u) == 0; }
    void SetIgnored(int a, int b, bool ignore) {
        if (ignore) {
            _ignored[a] |= 1u << b;
            _ignored[b] |= 1u << a;
        } else {
            _ignored[a] &= ~(1u << b);
            _ignored[b] &= ~(1u << a);
        }
    }

private:
    std::uint32_t _ignored[LayerMask::kLayerCount] = {};  // bit b of row a: a and b do not meet
};
