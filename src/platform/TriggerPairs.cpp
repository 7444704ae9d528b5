// The step's trigger touches turned into hooks: a merge of two sorted lists of pairs finds the
// exits and the entries, and delivery walks a list of events that hooks cannot disturb.
#include "platform/TriggerPairs.h"

#include "platform/SceneGraph.h"

TriggerPairs::TriggerPairs(Bodies& bodies) : _bodies(bodies) {
    _pairs.reserve(4096);
    _current.reserve(4096);
    _pendingExits.reserve(256);
    _events.reserve(8192);
}

void TriggerPairs::EndStep() {
    Gather();
    Diff();
    DeliverEvents();
}

// The touches the step found, in pair order.
void TriggerPairs::Gather() {
    std::sort(_current.begin(), _current.end());
    _current.erase(std::unique(_current.begin(), _current.end()), _current.end());
}

void TriggerPairs::Diff() {
    _events.clear();
    for (const Pair& p : _pendingExits)
        _events.push_back({Hook::Exited, p.a, p.b});
    _pendingExits.clear();
    // Exits first, then entries, then the touches that go on, each in pair order. Both lists are
    // sorted, so one merge finds the exits and marks the new touches.
    size_t i = 0;
    for (Pair& p : _current) {
        for (; i < _pairs.size() && _pairs[i] < p; ++i) {
            _events.push_back({Hook::Exited, _pairs[i].a, _pairs[i].b});
        }
        p.fresh = i == _pairs.size() || !(_pairs[i] == p);
        if (!p.fresh)
            ++i;
    }
    for (; i < _pairs.size(); ++i)
        _events.push_back({Hook::Exited, _pairs[i].a, _pairs[i].b});
    for (const Pair& p : _current) {
        if (p.fresh)
            _events.push_back({Hook::Entered, p.a, p.b});
    }
    for (const Pair& p : _current) {
        if (!p.fresh)
            _events.push_back({Hook::Staying, p.a, p.b});
    }
    _pairs.swap(_current);
}

void TriggerPairs::DeliverTo(Hook hook, SceneObject& object, Collider& other) {
    switch (hook) {
        case Hook::Entered:
            ComponentHooks::TriggerEntered(object, other);
            break;
        case Hook::Staying:
            ComponentHooks::TriggerStaying(object, other);
            break;
        case Hook::Exited:
            ComponentHooks::TriggerExited(object, other);
            break;
    }
}

// Tells `self`'s object (and its body's object, if elsewhere) that it touches `other`.
void TriggerPairs::Deliver(Hook hook, Collider& self, Collider& other) {
    SceneObject& object = self.sceneObject();
    DeliverTo(hook, object, other);
    // Only a collider below another object can have its body elsewhere. A hook may have
    // destroyed the body or moved the collider meanwhile: the world's cached facts notice.
    if (object.parent() == nullptr)
        return;
    const Rigidbody* rb = _bodies.AttachedBody(self);
    if (rb != nullptr && &rb->sceneObject() != &object) {
        DeliverTo(hook, rb->sceneObject(), other);
    }
}

void TriggerPairs::DeliverEvents() {
    // Hooks may switch colliders off, destroy them or add new ones: the events are a copy, and
    // each side is told only while both colliders still exist.
    for (size_t i = 0; i < _events.size(); ++i) {
        const Event ev = _events[i];
        if (!ev.a->alive() || !ev.b->alive())
            continue;
        Deliver(ev.hook, *ev.a, *ev.b);
        if (!ev.a->alive() || !ev.b->alive())
            continue;
        Deliver(ev.hook, *ev.b, *ev.a);
    }
    _events.clear();
}

void TriggerPairs::Drop(Collider& c, bool now) {
    auto involves = [&](const Pair& p) { return p.a == &c || p.b == &c; };
    if (now) {
        for (size_t i = 0; i < _pendingExits.size();) {
            if (involves(_pendingExits[i])) {
                const Pair p = _pendingExits[i];
                _pendingExits.erase(_pendingExits.begin() + static_cast<long>(i));
                DeliverExitToOther(p, c);
            } else {
                ++i;
            }
        }
    }
    for (size_t i = 0; i < _pairs.size();) {
        if (involves(_pairs[i])) {
            const Pair p = _pairs[i];
            _pairs.erase(_pairs.begin() + static_cast<long>(i));
            if (now) {
                DeliverExitToOther(p, c);
            } else {
                _pendingExits.push_back(p);
            }
        } else {
            ++i;
        }
    }
}

// The collider `gone` is being destroyed: only the other side hears of it.
void TriggerPairs::DeliverExitToOther(const Pair& p, Collider& gone) {
    Collider* other = p.a == &gone ? p.b : p.a;
    if (!other->alive())
        return;
    Deliver(Hook::Exited, *other, gone);
}
