/*
 * Flush copies the live values into a snapshot, which DiscardUnflushed later restores; it always
 * succeeds.
 */
#include "platform/headless/MemoryPrefsStore.h"

bool MemoryPrefsStore::Flush() {
    _flushed = _values;
    ++_flushCount;
    return true;
}

std::shared_ptr<MemoryPrefsStore> InstallMemoryPrefsStore(Engine& engine) {
    auto store = std::make_shared<MemoryPrefsStore>();
    InstallPrefsStore(engine, store);
    return store;
}
