#pragma once
// The objects that carry colliders or bodies, watched for moves.
//
// Each watched object has a record with the slots of its entries, and writes the record's number
// into the journal when its matrix changes after it was last read (also through a moved parent)
// or its layer changes (SceneObject::SetChangeJournal). Mirroring them into the library then
// costs what moved, not what exists: the world drains the journal (moved()) at each sync.

#include <vector>

#include "platform/SceneGraph.h"

class WatchedObjects {
public:
    struct Watch {
        SceneObject* object = nullptr;  // null: free record
        std::vector<int> colliders;     // collider slots
        int body = -1;                  // body slot
    };

    WatchedObjects();

    // The record of an object, watched from now on.
    Watch& Of(SceneObject& o);
    // Forgets a collider slot (or, with -1, the body) of an object; the last one ends the watch.
    void Forget(SceneObject& o, int colliderSlot);
    // Ends every watch (the world goes away before the objects).
    void ForgetAll();

    // The records written since the journal was last cleared; a record may come more than once,
    // or be free by now.
    const std::vector<int>& moved() const { return _moved; }
    void ClearMoved() { _moved.clear(); }
    Watch& at(int record) { return _watches[static_cast<size_t>(record)]; }

private:
    std::vector<Watch> _watches;
    std::vector<int> _free;
    std::vector<int> _moved;
};
