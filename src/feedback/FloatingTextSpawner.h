#pragma once
// Pops a floating label over a character: "+1" over the player's miner for each rail it gathers,
// and the change a gate made to a stack ("+4", "-3") over whoever walked through it. The labels
// are PopUp3DText copies lent by the pool manager; when every copy is out, a pop is skipped
// rather than making a new one, so a race never grows the pool. A scene singleton; the looks
// (colours, height, the pool) are its fields.

#include <string_view>

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "rails/Pools.h"

class FloatingTextSpawner : public Component {
    TL_COMPONENT(FloatingTextSpawner)

    static inline Ref<FloatingTextSpawner> Instance;

    // --- designer settings
    Pools::Types poolType = Pools::Types::FloatingText;
    // Above the character's feet, in metres.
    float height = 2.6f;
    Color gatherColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color gainColor{0.35f, 1.0f, 0.45f, 1.0f};
    Color lossColor{1.0f, 0.35f, 0.3f, 1.0f};
    // After a gate's label, the rails the gate adds are gathered without labels of their own.
    float quietAfterGateSeconds = 0.5f;

    TL_FIELDS(FloatingTextSpawner, t) {
        t.Field("poolType", &FloatingTextSpawner::poolType);
        t.Field("height", &FloatingTextSpawner::height).Position();
        t.Field("gatherColor", &FloatingTextSpawner::gatherColor);
        t.Field("gainColor", &FloatingTextSpawner::gainColor);
        t.Field("lossColor", &FloatingTextSpawner::lossColor);
        t.Field("quietAfterGateSeconds", &FloatingTextSpawner::quietAfterGateSeconds)
            .Min(0)
            .Duration();
    }

    // --- pops
    void ShowGather(const SceneObject& character);
    // `change`: rails the gate added (positive) or took (negative); nothing for 0.
    void ShowGate(const SceneObject& character, int change);
    // A label with `text` (at most 15 characters, so setting it allocates nothing) at `at`.
    void Show(Vec3 at, std::string_view text, Color color);

    // --- inspection: labels popped, and pops skipped because every copy was out
    int shownCount() const { return _shown; }
    int skippedCount() const { return _skipped; }

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    const SceneObject* _quietCharacter = nullptr;
    float _quietUntil = -1.0f;
    int _shown = 0;
    int _skipped = 0;
};
