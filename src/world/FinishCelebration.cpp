/*
 * Prepares the confetti effects and the list of crew animations ahead of time, then spends them
 * when the win event arrives. TeamWon recolours a third of the effects, lights the podium and
 * starts a routine that replays confetti and jumps on two separate schedules. The winner, once
 * set, is never cleared, so a later event changes nothing.
 */
#include "world/FinishCelebration.h"

#include <string>

#include "crew/AnimationsHandler.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "events/Handler.h"
#include "game/TeamPaint.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

void FinishCelebration::OnCreated() {
    _bursts.clear();
    // Three bursts a place: the winner's colour, the confetti colour and white.
    for (size_t place = 0; place < confettiPlaces.size(); ++place) {
        // The list is flat, three entries to a place: effect b belongs to place b / 3, which
        // Celebrate relies on to find where to play it.
        for (int i = 0; i < 3; ++i) {
            SceneObject& o = SceneObject::Create(
                "Confetti" + std::to_string(place + 1) + "-" + std::to_string(i + 1),
                &sceneObject());
            ParticleEffect& burst = o.AddComponent<ParticleEffect>();
            confetti.ApplyTo(burst);
            if (i == 2)
                burst.startColor = Color::white();
            _bursts.emplace_back(&burst);
        }
    }
}

void FinishCelebration::OnEnabled() {
    EventManager::Get<GameFinishedATeamWon>()->AddListener(
        Handler<TeamColor>(this, &FinishCelebration::TeamWon));
}

void FinishCelebration::OnDisabled() {
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(
        Handler<TeamColor>(this, &FinishCelebration::TeamWon));
}

void FinishCelebration::OnFirstRun() {
    _fans.clear();
    for (RailGatherer* gatherer : FindObjectsOfType<RailGatherer>(true)) {
        if (auto* animations = gatherer->sceneObject().GetComponent<AnimationsHandler>())
            _fans.push_back({gatherer->teamColor, Ref<AnimationsHandler>(animations)});
    }
}

void FinishCelebration::TeamWon(TeamColor team) {
    // The first win stands; a second one would recolour the confetti and run another routine over
    // the same counters.
    if (_winner != TeamColor::None)
        return;
    _winner = team;
    const Color colour = TeamPaint::ColorOf(team);
    // Steps over whole trios, touching entries 0, 3, 6 and so on.
    for (size_t i = 0; i < _bursts.size(); i += 3) {
        if (ParticleEffect* burst = _bursts[i].get())
            burst->startColor = colour;
    }
    for (const Ref<SceneObject>& step : podium) {
        if (!step)
            continue;
        if (MeshRenderer* renderer = step->GetComponent<MeshRenderer>()) {
            renderer->material().emission = podiumLight;
            _lit = true;
        }
    }
    StartRoutine(Celebrate());
}

Routine FinishCelebration::Celebrate() {
    // Real seconds: the end panels' delays run in real time too.
    float cheerDue = 0.0f;
    float showerDue = 0.0f;
    float elapsed = 0.0f;
    const float tick = 0.05f;
    // With the default settings showers fall due at 0, 0.6, 1.2 and 1.8 seconds and jumps at 0,
    // 0.7, 1.4 and on towards 6. Each due time advances by its interval, not from the moment it
    // was served, so lateness within a tick does not add up.
    while (elapsed <= cheerFor) {
        if (_showersPlayed < showers && elapsed >= showerDue) {
            for (size_t b = 0; b < _bursts.size(); ++b) {
                ParticleEffect* burst = _bursts[b].get();
                const Ref<SceneObject>& place = confettiPlaces[b / 3];
                if (burst == nullptr || !place)
                    continue;
                burst->sceneObject().SetPosition(place->position() + confetti.offset);
                burst->Play();
            }
            ++_showersPlayed;
            showerDue += showerInterval;
        }
        if (elapsed >= cheerDue) {
            for (const Fan& fan : _fans) {
                if (fan.team == _winner && fan.animations)
                    fan.animations->ToJump();
            }
            ++_cheers;
            cheerDue += cheerInterval;
        }
        co_await WaitRealSeconds(tick);
        elapsed += tick;
    }
}
