/*
 * Pairs the handler list with a table of subscriber entries, which lets a raise drop the handlers
 * of dead or inactive subscribers before it invokes the rest. Listeners added without a live
 * subscriber get no entry and are never pruned.
 */
#include "events/AEvent.h"

namespace vexoEventSystem {

// The pointer leads into the vector, so it holds only until an entry is added or erased.
AEvent<>::SubscriberEntry* AEvent<>::FindEntry(SceneObject* subscriber) {
    for (SubscriberEntry& e : _subscriberHandlerDictionary) {
        if (e.subscriber.get() == subscriber)
            return &e;
    }
    return nullptr;
}

void AEvent<>::AddListener(Handler<> handler, SceneObject* subscriber) {
    if (!handler)
        return;
    if (Exists(subscriber)) {
        if (FindEntry(subscriber) != nullptr)
            return;
        _subscriberHandlerDictionary.push_back({subscriber, handler});
    }
    callback.Append(handler);
}

void AEvent<>::RemoveListener(Handler<> handler, SceneObject* subscriber) {
    if (!handler)
        return;
    if (Exists(subscriber)) {
        SubscriberEntry* entry = FindEntry(subscriber);
        if (entry == nullptr)
            return;
        _subscriberHandlerDictionary.erase(_subscriberHandlerDictionary.begin() +
                                           (entry - _subscriberHandlerDictionary.data()));
    }
    callback.RemoveLast(handler);
}

void AEvent<>::Execute() {
    if (EventTrace::sink() != nullptr) [[unlikely]]
        Trace(nullptr, 0);
    // Snapshot the entries to prune first, then drop them in enumeration order.
    _pruneScratch.clear();
    for (size_t i = 0; i < _subscriberHandlerDictionary.size(); ++i) {
        SceneObject* s = _subscriberHandlerDictionary[i].subscriber.get();
        if (s == nullptr || !s->activeInHierarchy())
            _pruneScratch.push_back(i);
    }
    // Handlers go first, while the saved indexes still fit the table. Entries are then erased from
    // the back: with 1 and 3 saved, erasing 3 leaves 1 valid.
    for (const size_t i : _pruneScratch)
        callback.RemoveLast(_subscriberHandlerDictionary[i].handler);
    for (size_t k = _pruneScratch.size(); k-- > 0;) {
        _subscriberHandlerDictionary.erase(_subscriberHandlerDictionary.begin() +
                                           static_cast<std::ptrdiff_t>(_pruneScratch[k]));
    }
    // Runs last, so a nested raise can reuse the scratch list.
    callback.Invoke();
}

}  // namespace vexoEventSystem
