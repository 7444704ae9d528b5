#pragma once
// Trigger pairs: which pairs of colliders report their touches, and the hooks a step's touches
// become. The physics backend finds what touches; the rules and the hooks are the engine's.
//
// Which pairs. A pair with at least one trigger reports when at least one side moves: it has a
// rigid body (on its object or an ancestor, kinematic or not) or it is, or hangs below, a
// character controller. Two colliders of one body, or of one object, never pair, and the layer
// matrix applies. A pair of solid colliders matters only when one side is a dynamic body.
//
// The hooks. Each step the backend reports every pair of parts that touches (Touch) and, where
// neither side moved, that a touch of the last step goes on (Keep). EndStep compares the step's
// touches with the last step's: all exits first, then all entries, then the touches that go on,
// each in pair order (the colliders' instance ids, that is their creation order). Both objects
// get the hooks, and a body's object too when the collider sits on a child. A collider switched
// off while touching owes its exits to the next step (Drop, not now); one being destroyed has
// its exits delivered at once, to the other side only. Hooks may switch colliders off, destroy
// them or make new ones: delivery works from a copy of the events and tells a side only while
// both colliders still exist.
//
// Data: the last step's touches and this step's, both sorted by pair, the exits owed, and the
// step's events; their capacity is kept, so a steady step allocates nothing.

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/CollisionLayers.h"
#include "platform/Physics.h"

// One side of a candidate pair, as the rules see it.
struct PairSide {
    const Collider* collider = nullptr;  // a collider of its own; null for a body's parts
    const Rigidbody* rb = nullptr;       // the body it is or is attached to
    bool trigger = false;
    bool dynamic = false;  // a simulated body
    bool moving = false;   // has a body or a controller: counts for trigger pairs
    int layer = 0;
    bool valid = false;  // false: nothing the world pairs (a freed slot, a body without parts)
};

class TriggerPairs {
public:
    // What delivery asks of the world: the body a collider counts as attached to.
    class Bodies {
    public:
        virtual const Rigidbody* AttachedBody(Collider& c) = 0;

    protected:
        ~Bodies() = default;
    };

    explicit TriggerPairs(Bodies& bodies);

    // --- the rules
    // Whether the world pairs two sides at all (trigger pairs report, solid pairs collide).
    static bool Wanted(const PairSide& a, const PairSide& b, const CollisionLayers& layers) {
        if (!a.valid || !b.valid)
            return false;
        if (a.rb != nullptr && a.rb == b.rb)
            return false;  // parts of one body
        if (a.collider != nullptr && b.collider != nullptr &&
            &a.collider->sceneObject() == &b.collider->sceneObject()) {
            return false;
        }
        if (!layers.Collide(a.layer, b.layer))
            return false;
        if (a.trigger || b.trigger)
            return a.moving || b.moving;
        // Solid pairs matter to the solver only if one side is simulated.
        return a.dynamic || b.dynamic;
    }

    // --- a step's touches
    void BeginStep() { _current.clear(); }
    // Two parts touch in this step (either order; the same pair may come more than once).
    void Touch(Collider* a, Collider* b) { _current.push_back(Pair::Of(a, b)); }
    // The touch of the last step between two parts goes on, if they touched.
    void Keep(Collider* a, Collider* b) {
        const Pair pair = Pair::Of(a, b);
        const auto it = std::lower_bound(_pairs.begin(), _pairs.end(), pair);
        if (it != _pairs.end() && *it == pair)
            _current.push_back(pair);
    }
    // Keeps each touch of the last step for which keep(a, b) says so.
    template <class KeepIf>
    void KeepWhere(KeepIf&& keep) {
        for (const Pair& p : _pairs) {
            if (keep(*p.a, *p.b))
                _current.push_back(p);
        }
    }
    // The step's touches become hooks, delivered now.
    void EndStep();

    // --- a collider leaving
    // Drops every touch of `c`: its exits are delivered now, to the other side only (`c` is being
    // destroyed), or at the next step (it was switched off).
    void Drop(Collider& c, bool now);

    // Pairs touching after the last step.
    int touchingCount() const { return static_cast<int>(_pairs.size()); }

private:
    // Colliders in pairs and events are plain pointers: a collider leaves every pair before it
    // is freed (Drop), and nothing is freed during a step, so alive() tells whether a hook
    // destroyed one meanwhile.
    struct Pair {
        int idA;  // instance ids, idA < idB: a stable order for delivery
        int idB;
        Collider* a;
        Collider* b;
        bool fresh = false;  // in _current: not touching before this step
        // The pair of two colliders, in either order.
        static Pair Of(Collider* x, Collider* y) {
            Pair p{x->instanceId(), y->instanceId(), x, y};
            if (p.idB < p.idA) {
                std::swap(p.idA, p.idB);
                std::swap(p.a, p.b);
            }
            return p;
        }
        bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
        bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
    };

    enum class Hook { Entered, Staying, Exited };
    struct Event {
        Hook hook;
        Collider* a;
        Collider* b;
    };

    void Gather();
    void Diff();
    void DeliverEvents();
    void Deliver(Hook hook, Collider& self, Collider& other);
    static void DeliverTo(Hook hook, SceneObject& object, Collider& other);
    void DeliverExitToOther(const Pair& p, Collider& gone);

    Bodies& _bodies;
    std::vector<Pair> _pairs;    // touching after the last step, sorted
    std::vector<Pair> _current;  // being gathered this step
    std::vector<Pair> _pendingExits;
    std::vector<Event> _events;
};
