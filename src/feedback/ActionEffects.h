#pragma once
// Makes the race's actions felt: a puff where a rail lands on a track, a grey burst where a
// character loses a fight (and a camera shake when the camera is near), a splash where a
// character goes into the water, a dust burst and a shake where the boss breaks through. Each
// kind has a few copies of its burst made when the effects are created and lent out in turn, so
// playing one allocates nothing. The bursts draw from generators of their own, so a seeded race
// runs the same with or without them.
//
// Events: RailLandedOnTrack, StackScattered, WaterSplashed, ObjectBroken (heard); CameraShake
// (raised).

#include <array>
#include <vector>

#include "feedback/BurstLook.h"
#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"

class ActionEffects : public Component {
    TL_COMPONENT(ActionEffects)
public:
    enum class Kind { Landing, Fight, Splash, Crash };
    static constexpr int kKinds = 4;

    // --- designer settings
    BurstLook landing;
    BurstLook fight;
    BurstLook splash;
    BurstLook crash;
    // A fight farther than this from the camera is seen but does not shake it.
    float fightShakeRange = 25.0f;
    bool shakeOnCrash = true;

    TL_FIELDS(ActionEffects, t) {
        t.Field("landing", &ActionEffects::landing);
        t.Field("fight", &ActionEffects::fight);
        t.Field("splash", &ActionEffects::splash);
        t.Field("crash", &ActionEffects::crash);
        t.Field("fightShakeRange", &ActionEffects::fightShakeRange).Range(0, 1000).Size();
        t.Field("shakeOnCrash", &ActionEffects::shakeOnCrash);
    }

    // --- what has played (tests, tools)
    int playedCount(Kind kind) const { return _played[static_cast<size_t>(kind)]; }
    int shakes() const { return _shakes; }
    // The copies of a kind's burst.
    const std::vector<Ref<ParticleEffect>>& bursts(Kind kind) const {
        return _bursts[static_cast<size_t>(kind)];
    }

    // Plays a kind's next copy at `at`.
    void Play(Kind kind, Vec3 at);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void RailLanded(TeamColor team, float x, float y, float z);
    void StackLost(TeamColor team, int rails, float x, float y, float z);
    void Splashed(float x, float y, float z);
    void Broken(float x, float y, float z);
    const BurstLook& LookOf(Kind kind) const;
    void Shake();

    std::array<std::vector<Ref<ParticleEffect>>, kKinds> _bursts;
    std::array<int, kKinds> _next{};
    std::array<int, kKinds> _played{};
    int _shakes = 0;
};
