/*
 * Turns each cart's position on its own track into a share from 0 to 1 and shows it as a marker's
 * anchor. The first run ties teams to lanes and measures the tracks; after that every late frame
 * step reads the followers, picks the leader and updates the markers. Marker i and lane i belong
 * together by index, so both lists are walked with the same bound. The end of the game places the
 * markers one last time and hides the strip.
 */
#include "ui/RaceProgressStrip.h"

#include <algorithm>

#include "cart/CartMovement.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "cart/SplineCoupleHandler.h"
#include "game/Team.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"

void RaceProgressStrip::CheckContent(FieldContext& context) const {
    if (markers.size() > static_cast<size_t>(kMaxTeams)) {
        FieldContext::Scope field(context, "markers");
        context.Error("holds more markers than a race has teams");
    }
    // Each marker is compared with the ones before it, so a duplicate is reported on the later
    // entry. A third marker of the same team gets two errors, one for each earlier match.
    for (size_t i = 0; i < markers.size(); ++i) {
        const Marker& m = markers[i];
        FieldContext::Scope field(context, "markers");
        if (m.team == TeamColor::None || m.team == TeamColor::Grey)
            context.Error("a marker needs the colour of a racing team");
        for (size_t j = 0; j < i; ++j) {
            if (markers[j].team == m.team)
                context.Error("two markers show the same team");
        }
    }
}

void RaceProgressStrip::OnEnabled() {
    vexoEventSystem::EventManager::Get<StopGame>()->AddListener(
        vexoEventSystem::Handler<>(this, &RaceProgressStrip::Hide));
}

// The handler is built from the same object and method as in OnEnabled, which is how the listener
// to remove is identified.
void RaceProgressStrip::OnDisabled() {
    vexoEventSystem::EventManager::Get<StopGame>()->RemoveListener(
        vexoEventSystem::Handler<>(this, &RaceProgressStrip::Hide));
}

void RaceProgressStrip::Hide() {
    Place();  // the carts where the race ended them, for whoever reads the strip afterwards
    sceneObject().SetActive(false);
}

// The teams must be tied to their lanes before Measure, which reads the lane's team, and the
// lengths must be there before the first Place.
void RaceProgressStrip::OnFirstRun() {
    for (Team* team : FindObjectsOfType<Team>()) {
        for (size_t i = 0; i < markers.size() && i < _lanes.size(); ++i) {
            if (markers[i].team == team->teamColor())
                _lanes[i].team = team;
        }
    }
    for (size_t i = 0; i < markers.size() && i < _lanes.size(); ++i) {
        Measure(i);
        // A team the level lacks has no lane: its marker and the lane it runs on go.
        if (!_lanes[i].team && markers[i].marker) {
            SceneObject& marker = markers[i].marker->sceneObject();
            // A marker placed directly under the strip hides only itself; hiding its parent would
            // switch off the whole strip.
            SceneObject* lane = marker.parent();
            (lane != nullptr && lane != &sceneObject() ? *lane : marker).SetActive(false);
        }
    }
    Place();
}

// Lays the track's paths end to end in the order of play: phase 0, transition 0, phase 1 and so
// on. Each stretch stores the length of everything before it, so lengths of 100, 20 and 80 start
// at 0, 100 and 120. A lane without a team or track keeps a count of 0, which later reads as no
// progress.
void RaceProgressStrip::Measure(size_t index) {
    Lane& lane = _lanes[index];
    lane.count = 0;
    const Team* team = lane.team.get();
    const SplineCoupleHandler* track = team != nullptr ? team->track() : nullptr;
    if (track == nullptr)
        return;
    float at = 0.0f;
    const auto add = [&lane, &at](const SplinePath* path) {
        // A missing path takes no entry and adds no length, so the stretches after it close up.
        // The count check keeps writes inside the fixed array.
        if (path == nullptr || lane.count >= kMaxStretches)
            return;
        const float length = path->CalculateLength();
        lane.stretches[static_cast<size_t>(lane.count++)] = {path, at, length};
        at += length;
    };
    for (size_t p = 0; p < track->phaseSplines.size(); ++p) {
        add(track->phaseSplines[p].transparentSpline.get());
        // The last phase may have no transition after it.
        if (p < track->phaseTransitionSplines.size())
            add(track->phaseTransitionSplines[p].get());
    }
}

// Adds the part of the current path already covered to the length before it, then divides by the
// whole. With stretches of 100, 20 and 80, a follower halfway along the second gives (100 + 0.5 *
// 20) / 200 = 0.55.
float RaceProgressStrip::ShareBehind(const Stretch* stretches, int count, const SplinePath* path,
                                     double percent) {
    if (count <= 0)
        return 0.0f;
    const Stretch& last = stretches[count - 1];
    const float total = last.start + last.length;
    // Guards the division below when every measured path has no length.
    if (total <= 0.0f)
        return 0.0f;
    for (int i = 0; i < count; ++i) {
        if (stretches[i].path != path)
            continue;
        const float p = static_cast<float>(std::clamp(percent, 0.0, 1.0));
        return std::clamp((stretches[i].start + p * stretches[i].length) / total, 0.0f, 1.0f);
    }
    // A follower on no path of the track (not placed yet) has not started.
    return 0.0f;
}

void RaceProgressStrip::OnLateFrameStep() {
    Place();
}

void RaceProgressStrip::Place() {
    const size_t n = std::min(markers.size(), _lanes.size());
    for (size_t i = 0; i < n; ++i) {
        Lane& lane = _lanes[i];
        const Team* team = lane.team.get();
        const CartMovement* cart = team != nullptr ? team->cartMovement() : nullptr;
        const PathFollower* follower = cart != nullptr ? cart->pathFollower() : nullptr;
        // Without a follower the lane keeps its last progress, so the marker stays where it was.
        if (follower != nullptr) {
            const float share =
                ShareBehind(lane.stretches.data(), lane.count, follower->spline.get(),
                            follower->percent());
            lane.progress = share;
        }
    }
    // The leader: the furthest, unless the one leading so far is within the margin.
    size_t best = n;
    for (size_t i = 0; i < n; ++i) {
        if (!_lanes[i].team)
            continue;
        // Strictly greater, so on a tie the earlier marker wins; at the start, with every cart at
        // 0, that is the first marker that has a team.
        if (best == n || _lanes[i].progress > _lanes[best].progress)
            best = i;
    }
    if (best < n) {
        size_t current = n;
        for (size_t i = 0; i < n; ++i) {
            if (markers[i].team == _leader && _lanes[i].team)
                current = i;
        }
        // With a margin of 0.005 and the current leader at 0.500, a rival at 0.504 changes nothing
        // and one at 0.506 takes over. When no lane matches the stored leader, the furthest cart
        // takes the lead at once.
        if (current == n || _lanes[best].progress > _lanes[current].progress + leadMargin)
            _leader = markers[best].team;
    }
    for (size_t i = 0; i < n; ++i) {
        const Marker& m = markers[i];
        const bool leads = _lanes[i].team && m.team == _leader;
        if (RectTransform* rect = m.marker.get()) {
            const float x = _lanes[i].progress;
            // Both horizontal anchors get the same value, so the marker moves without stretching,
            // and the vertical ones are kept. Anchors, scale and mark are written only when they
            // differ from what is already there.
            if (rect->anchorMin().x != x || rect->anchorMax().x != x)
                rect->SetAnchors(Vec2(x, rect->anchorMin().y), Vec2(x, rect->anchorMax().y));
            const float scale = leads ? leaderScale : 1.0f;
            if (rect->sceneObject().localScale().x != scale)
                rect->sceneObject().SetLocalScale(Vec3(scale, scale, 1.0f));
        }
        if (SceneObject* mark = m.leaderMark.get()) {
            if (mark->activeSelf() != leads)
                mark->SetActive(leads);
        }
    }
}

float RaceProgressStrip::progressOf(TeamColor team) const {
    for (size_t i = 0; i < markers.size() && i < _lanes.size(); ++i) {
        if (markers[i].team == team)
            return _lanes[i].progress;
    }
    return 0.0f;
}

// Reads the anchor really set on the marker, not the lane's stored progress. The -1 lies outside
// the 0 to 1 range, so it can't be mistaken for a position.
float RaceProgressStrip::markerPosition(TeamColor team) const {
    for (const Marker& m : markers) {
        if (m.team == team && m.marker)
            return m.marker->anchorMin().x;
    }
    return -1.0f;
}
