#pragma once
// Haptic pulses for the player's own team, through the platform's HapticsService. The player's
// haptics switch is kept in the save record and mirrored into the service's global switch, which
// decides whether a pulse is felt; the operations here always reach the service.
//
// A scene singleton: a second one logs "Duplicate of <name>" and destroys its whole object.

#include "platform/Fields.h"
#include "platform/Haptics.h"
#include "platform/SceneGraph.h"

class VibrationManager : public Component {
    TL_COMPONENT(VibrationManager)

    static inline Ref<VibrationManager> Instance;

    // --- pulses; no fallback to a plain vibration, no controller rumble
    void Haptic(HapticType hapticType);
    // Intensity and sharpness 0..1, duration in seconds.
    void ContinuousHaptic(float continuousIntensity, float sharpness, float duration);
    void TransientHaptic(float transientIntensity, float sharpness);

    // --- the player's switch: flips it, stores it in the save record, saves, tells the service
    void ToggleHaptics();
    bool hapticsActive() const { return _hapticsActive; }

protected:
    void OnCreated() override;
    void OnFirstRun() override;

private:
    bool _hapticsActive = true;
};
