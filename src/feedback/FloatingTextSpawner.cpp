/*
 * Both kinds of pop end in Show, which takes a free copy from the pool and then writes text and
 * colour into its label. A gate pop also opens a quiet window for its character, which gather pops
 * check first. Instance is claimed on creation and released only by its holder, so a duplicate's
 * end leaves it set.
 */
#include "feedback/FloatingTextSpawner.h"

#include <charconv>

#include "platform/Rendering.h"
#include "platform/Time.h"
#include "rails/PoolManager.h"

namespace {
// Fits the short-string buffer of std::string: a label's text is set without allocating.
constexpr std::size_t kMaxText = 15;
}  // namespace

void FloatingTextSpawner::OnCreated() {
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
}

void FloatingTextSpawner::OnDestroyed() {
    if (Instance.get() == this)
        Instance = nullptr;
}

void FloatingTextSpawner::ShowGather(const SceneObject& character) {
    if (&character == _quietCharacter && Time::time() < _quietUntil)
        return;
    Show(character.position() + Vec3(0.0f, height, 0.0f), "+1", gatherColor);
}

void FloatingTextSpawner::ShowGate(const SceneObject& character, int change) {
    if (change == 0)
        return;
    char text[kMaxText + 1] = {};
    text[0] = change > 0 ? '+' : '-';
    const int magnitude = change > 0 ? change : -change;
    // The digits follow the sign: for -3 the buffer holds "-3" and end - text is 2.
    const auto [end, error] = std::to_chars(text + 1, text + kMaxText, magnitude);
    if (error != std::errc())
        return;
    // Set before Show, so the window opens even when no copy is free. With the default, a gate at
    // 10.0 s silences gathers until just before 10.5 s.
    _quietCharacter = &character;
    _quietUntil = Time::time() + quietAfterGateSeconds;
    Show(character.position() + Vec3(0.0f, height, 0.0f),
         std::string_view(text, static_cast<std::size_t>(end - text)),
         change > 0 ? gainColor : lossColor);
}

void FloatingTextSpawner::Show(Vec3 at, std::string_view text, Color color) {
    PoolManager* pools = PoolManager::Instance.get();
    PoolManager::ObjectPool* pool = pools != nullptr ? pools->GetObjectPool(poolType) : nullptr;
    if (pool == nullptr)
        return;
    // Only an empty pool counts as skipped; a missing pool or a failed spawn changes neither
    // count.
    if (pool->passiveCount() == 0) {
        ++_skipped;
        return;
    }
    SceneObject* copy = pools->Spawn(poolType, at);
    if (copy == nullptr)
        return;
    ++_shown;
    if (TextLabel3D* label = copy->GetComponentInChildren<TextLabel3D>()) {
        label->text.assign(text.substr(0, kMaxText));
        // The pop fades the alpha it started with; the colour is read as it goes.
        label->color = Color(color.r, color.g, color.b, label->color.a);
    }
}
