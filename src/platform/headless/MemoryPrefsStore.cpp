/*
 * Keeps preferences in one map and copies it whole to a second on Flush, so a test can compare
 * live values with flushed ones or go back to them.
 */
#include "platform/headless/MemoryPrefsStore.h"

bool MemoryPrefsStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

std::optional<std::string> MemoryPrefsStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

// Replaces the value of a key that already exists.
void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
}

void MemoryPrefsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end())
        _values.erase(it);
}

std::vector<std::string> MemoryPrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values)
        keys.push_back(key);
    return keys;
}

// Copying the whole map also carries deletions over: a key removed since the last flush disappears
// from the flushed values too.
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
