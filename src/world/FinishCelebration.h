#pragma once
// The finish, seen: when a team wins, confetti in the winner's colour rains over the podium, the
// podium's steps light up and the winning crew cheers (a jump every `cheerInterval`), for the
// moment before the end panel comes (the panel's delay is GameManager's). The confetti copies
// are made when the celebration is created, the characters found at the first run, so the
// finish itself allocates nothing.
//
// Events: GameFinishedATeamWon (heard).

#include <vector>

#include "feedback/BurstLook.h"
#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/Rendering.h"
#include "platform/SceneGraph.h"
#include "platform/Time.h"

class AnimationsHandler;

class FinishCelebration : public Component {
    TL_COMPONENT(FinishCelebration)
public:
    // --- designer settings
    // The podium's steps, lit at the finish.
    std::vector<Ref<SceneObject>> podium;
    Color podiumLight = Color(0.35f, 0.3f, 0.12f, 1.0f);
    // One confetti shower over each of these places; the first third of every burst in the
    // winner's colour, the rest in `confetti.color` and white.
    std::vector<Ref<SceneObject>> confettiPlaces;
    BurstLook confetti;
    int32_t showers = 4;
    float showerInterval = 0.6f;
    float cheerInterval = 0.7f;
    // Cheering stops after this long (real seconds), with the panel long shown.
    float cheerFor = 6.0f;

    TL_FIELDS(FinishCelebration, t) {
        t.Field("podium", &FinishCelebration::podium);
        t.Field("podiumLight", &FinishCelebration::podiumLight);
        t.Field("confettiPlaces", &FinishCelebration::confettiPlaces);
        t.Field("confetti", &FinishCelebration::confetti);
        t.Field("showers", &FinishCelebration::showers).Range(0, 20);
        t.Field("showerInterval", &FinishCelebration::showerInterval).Range(0.05, 10).Duration();
        t.Field("cheerInterval", &FinishCelebration::cheerInterval).Range(0.1, 10).Duration();
        t.Field("cheerFor", &FinishCelebration::cheerFor).Range(0, 60).Duration();
    }

    // --- state (tests, tools)
    TeamColor winner() const { return _winner; }
    bool podiumLit() const { return _lit; }
    int showersPlayed() const { return _showersPlayed; }
    int cheers() const { return _cheers; }
    const std::vector<Ref<ParticleEffect>>& confettiBursts() const { return _bursts; }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstRun() override;

private:
    void TeamWon(TeamColor team);
    Routine Celebrate();

    struct Fan {
        TeamColor team;
        Ref<AnimationsHandler> animations;
    };
    std::vector<Fan> _fans;
    std::vector<Ref<ParticleEffect>> _bursts;
    TeamColor _winner = TeamColor::None;
    bool _lit = false;
    int _showersPlayed = 0;
    int _cheers = 0;
};
