#pragma once
// A prefs store that keeps its values in memory only: for tests and tools that must not touch the
// player's files.

#include <map>
#include <memory>

#include "platform/PrefsStore.h"

class MemoryPrefsStore final : public PrefsStore {
public:
    // --- PrefsStore
    bool HasKey(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    std::vector<std::string> Keys() const override;
    bool Flush() override;
    std::string Describe() const override { return "memory"; }

    // --- for tests
    // Values as of the last Flush: what a restarted game would read from storage.
    const std::map<std::string, std::string, std::less<>>& flushed() const { return _flushed; }
    int flushCount() const { return _flushCount; }
    // Drops unflushed changes, as a crash would.
    void DiscardUnflushed() { _values = _flushed; }

private:
    std::map<std::string, std::string, std::less<>> _values;
    std::map<std::string, std::string, std::less<>> _flushed;
    int _flushCount = 0;
};

// Installs a fresh in-memory store into `engine` and returns it.
std::shared_ptr<MemoryPrefsStore> InstallMemoryPrefsStore(Engine& engine);
