#pragma once
// Shakes one of its virtual cameras (the one at currentActiveCameraIndex) by raising the gain of
// its noise for `time` seconds. The strength of the next shake grows while the game runs: from a
// StartGame until the next PauseGame. One per scene: a second one destroys its whole object.

#include <vector>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualCamera.h"

class LensorShake : public Component {
    TL_COMPONENT(LensorShake)

    static inline Ref<LensorShake> Instance;

    // --- designer-set
    std::vector<Ref<VirtualCamera>> _lensorVirtualCameras;
    // Seconds left of the current shake.
    float shakeTimer = 0.0f;
    // Noise gain of the next shake.
    float intensity = 1.0f;
    // Seconds one shake lasts.
    float time = 0.2f;
    // Growth of `intensity` per second while growing.
    float intensityIncreaseMultiplier = 0.05f;
    int currentActiveCameraIndex = 0;
    bool canIncreaseIntensity = false;

    // --- use (events: CameraShake, StartGame, PauseGame)
    void ShakeCamera();
    void StartIncreasingIntensity() { canIncreaseIntensity = true; }
    void StopIncreasingIntensity() { canIncreaseIntensity = false; }
    void ChangeActiveCameraIndex(int newIndex) { currentActiveCameraIndex = newIndex; }

    TL_FIELDS(LensorShake, t) {
        t.Field("lensorVirtualCameras", &LensorShake::_lensorVirtualCameras);
        t.Field("shakeTimer", &LensorShake::shakeTimer).Min(0).Duration();
        t.Field("intensity", &LensorShake::intensity).Ratio();
        t.Field("time", &LensorShake::time).Min(0).Duration();
        t.Field("intensityIncreaseMultiplier", &LensorShake::intensityIncreaseMultiplier).Ratio();
        t.Field("currentActiveCameraIndex", &LensorShake::currentActiveCameraIndex);
        t.Field("canIncreaseIntensity", &LensorShake::canIncreaseIntensity);
    }
    // The camera index must name one of the cameras.
    void CheckContent(FieldContext& context) const;

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrameStep() override;

private:
    // The camera at the current index; null (logged) when the index names none.
    VirtualCamera* ActiveCamera();
};
