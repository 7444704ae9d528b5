#include "crew/WalkSteering.h"

#include <cmath>

#include "cart/Multiplier.h"
#include "crew/RailGatherer.h"
#include "platform/SceneGraph.h"
#include "rails/Rail.h"

namespace {
// The turns tried, smallest first, in degrees; each to the side used last, then the other.
constexpr float kTurns[] = {25.0f, 50.0f, 75.0f, 100.0f, 130.0f};
// A surface whose normal points up at least this much is ground to walk on, not a wall.
constexpr float kWalkableNormalY = 0.7f;

Vec3 Flat(Vec3 v) {
    const Vec3 f(v.x, 0.0f, v.z);
    return f.sqrMagnitude() > 1e-8f ? f.normalized() : Vec3();
}

// `v` turned by `degrees` about the vertical, positive to the left (counter-clockwise seen from
// above, with z forward and x right).
Vec3 Turned(Vec3 v, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c - v.z * s, 0.0f, v.x * s + v.z * c};
}

bool Inside(const SceneObject& object, const SceneObject* root) {
    return root != nullptr && (&object == root || object.IsChildOf(*root));
}
}  // namespace

void WalkSteering::Reset() {
    _turn = 0.0f;
    _frame = 0;
}

bool WalkSteering::Blocked(const SceneObject& self, Vec3 from, Vec3 direction,
                           const SceneObject* goal, int stack) {
    ++_probes;
    const Vec3 origin = from + Vec3(0.0f, probeHeight, 0.0f);
    const int n = Physics::SphereCastNonAlloc(origin, radius, direction, _hits.data(),
                                              kHitCapacity, lookAhead, LayerMask::kEverything,
                                              QueryTriggerInteraction::Collide);
    for (int i = 0; i < n; ++i) {
        const RaycastHit& hit = _hits[static_cast<size_t>(i)];
        const SceneObject* object = hit.sceneObject();
        if (object == nullptr || hit.collider == nullptr || Inside(*object, &self) ||
            Inside(*object, goal))
            continue;
        if (hit.collider->isTrigger()) {
            // A gate blocks only while it is open and would leave the stack smaller.
            const Multiplier* gate = object->GetComponent<Multiplier>();
            if (gate != nullptr && !gate->used() && stack > 0 &&
                gate->Multiply(static_cast<float>(stack)) < static_cast<float>(stack))
                return true;
            continue;
        }
        if (hit.normal.y >= kWalkableNormalY || object->GetComponent<Rail>() != nullptr ||
            object->GetComponent<RailGatherer>() != nullptr)
            continue;
        return true;
    }
    return false;
}

Vec3 WalkSteering::Steer(const SceneObject& self, Vec3 from, Vec3 target, const SceneObject* goal,
                         int stack) {
    const Vec3 straight = Flat(target - from);
    if (straight.sqrMagnitude() < 0.5f)
        return straight;
    if (_frame++ % kProbeEvery != 0)
        return _turn == 0.0f ? straight : Turned(straight, _turn);
    if (!Blocked(self, from, straight, goal, stack)) {
        _turn = 0.0f;
        return straight;
    }
    for (const float t : kTurns) {
        for (const float side : {_side, -_side}) {
            const Vec3 d = Turned(straight, t * side);
            if (!Blocked(self, from, d, goal, stack)) {
                _turn = t * side;
                _side = side;
                return d;
            }
        }
    }
    // Walled in on every side tried: straight on, and the headway watch decides.
    _turn = 0.0f;
    return straight;
}
