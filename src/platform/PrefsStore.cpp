/*
 * Ties a PrefsStore to the engine through a service type private to this file, so
 * InstallPrefsStore and Prefs are the ways to set and reach it. The map operations shared by
 * MapPrefsStore's subclasses follow; they change memory only, leaving storage to Flush.
 */
#include "platform/PrefsStore.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {
// Holds the engine's store; a service only so that it lives and dies with the engine.
class PrefsStoreService final : public EngineService {
public:
    explicit PrefsStoreService(std::shared_ptr<PrefsStore> s) : store(std::move(s)) {}
    std::shared_ptr<PrefsStore> store;
};
}  // namespace

void InstallPrefsStore(Engine& engine, std::shared_ptr<PrefsStore> store) {
    if (auto* existing = engine.GetService<PrefsStoreService>()) {
        // Swaps the store inside the existing service; references from earlier Prefs() calls then
        // last only while someone else still owns the old store.
        existing->store = std::move(store);
        return;
    }
    engine.AddService<PrefsStoreService>(std::move(store));
}

PrefsStore& Prefs() {
    Engine& engine = Engine::Current();
    if (auto* service = engine.GetService<PrefsStoreService>())
        return *service->store;
    Log::Warning("No prefs store installed: progress is kept in memory only");
    auto store = std::make_shared<MemoryPrefsStore>();
    // Taken before the move empties `store`; the heap object stays put, so the reference remains
    // valid once the service owns it.
    PrefsStore& ref = *store;
    engine.AddService<PrefsStoreService>(std::move(store));
    return ref;
}

bool MapPrefsStore::HasKey(std::string_view key) const {
    // The map's transparent comparator (std::less<>) looks up a string_view without building a
    // temporary string.
    return _values.find(key) != _values.end();
}

std::optional<std::string> MapPrefsStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

void MapPrefsStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
}

void MapPrefsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end())
        _values.erase(it);
}

std::vector<std::string> MapPrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values)
        keys.push_back(key);
    return keys;
}
