/*
 * Keeps the engine's store in a private service that installing fills or replaces and Prefs()
 * reads, adding a memory store when none is there.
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
        // The old store loses this owner; references from Prefs() outlive the swap only if someone
        // else shares it.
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
    // Taken first, because the move below leaves `store` empty.
    PrefsStore& ref = *store;
    engine.AddService<PrefsStoreService>(std::move(store));
    return ref;
}
