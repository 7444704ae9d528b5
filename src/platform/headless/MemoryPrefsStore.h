#pragma once
// A prefs store that keeps its values in memory only: for tests and tools that must not touch the
// player's files.

#include <memory>

#include "platform/PrefsStore.h"

class MemoryPrefsStore final : public MapPrefsStore {
public:
    // --- PrefsStore
    bool Flush() override;
    std::string Describe() const override { return "memory"; }

    // --- for tests
    // Values as of the last Flush: what a restarted game would read from storage.
    const PrefsValues& flushed() const { return _flushed; }
    int flushCount() const { return _flushCount; }
    // Drops unflushed changes, as a crash would.
    void DiscardUnflushed() { _values = _flushed; }

private:
    PrefsValues _flushed;
    int _flushCount = 0;
};

// Installs a fresh in-memory store into `engine` and returns it.
std::shared_ptr<MemoryPrefsStore> InstallMemoryPrefsStore(Engine& engine);
