// Watch records of the objects that carry colliders or bodies (see WatchedObjects.h).
#include "platform/bullet/WatchedObjects.h"

#include <algorithm>

WatchedObjects::WatchedObjects() {
    _watches.reserve(1024);
    _moved.reserve(2048);
}

// The reference points into a vector that may grow, so it must not be held across a call for
// another object.
WatchedObjects::Watch& WatchedObjects::Of(SceneObject& o) {
    // The object itself remembers its record number, so no lookup table is needed; a negative
    // number means it is not watched here.
    int record = o.ChangeRecordIn(&_moved);
    if (record < 0) {
        if (!_free.empty()) {
            record = _free.back();
            _free.pop_back();
        } else {
            record = static_cast<int>(_watches.size());
            _watches.emplace_back();
        }
        Watch& w = _watches[static_cast<size_t>(record)];
        w.object = &o;
        w.colliders.clear();
        w.body = -1;
        o.SetChangeJournal(&_moved, record);
    }
    return _watches[static_cast<size_t>(record)];
}

void WatchedObjects::Forget(SceneObject& o, int colliderSlot) {
    const int record = o.ChangeRecordIn(&_moved);
    if (record < 0)
        return;
    Watch& w = _watches[static_cast<size_t>(record)];
    if (colliderSlot >= 0)
        w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), colliderSlot),
                          w.colliders.end());
    else
        w.body = -1;
    // Colliders and body share one record: with two colliders and a body, only the third Forget
    // ends the watch.
    if (!w.colliders.empty() || w.body >= 0)
        return;
    o.SetChangeJournal(nullptr, -1);
    // The journal may still list this record, so the null object tells its reader that it is free.
    w.object = nullptr;
    _free.push_back(record);
}

// Objects that live longer would otherwise keep writing to a journal that is gone.
void WatchedObjects::ForgetAll() {
    for (Watch& w : _watches) {
        if (w.object != nullptr)
            w.object->SetChangeJournal(nullptr, -1);
        w.object = nullptr;
    }
}
