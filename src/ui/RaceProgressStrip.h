#pragma once
// The race's progress on the HUD: one marker per team, placed along its lane by how far the
// team's cart has come along its whole track (every phase and transition, by length), and the
// leader's marker picked out (scaled up, its leader mark shown). The look is content: the lanes,
// markers and marks are the strip's children; the strip only sets each marker's horizontal
// anchor (0 at the start, 1 at the finish), its scale and whether its mark shows. The lane of a
// team the level lacks is hidden.
//
// Each track's lengths are measured once, the first time the strip runs; a frame then reads one
// follower per team and allocates nothing.

#include <array>
#include <cstdint>
#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/RectTransform.h"

class PathFollower;
class SplinePath;
class Team;

class RaceProgressStrip : public Component {
    TL_COMPONENT(RaceProgressStrip)

    // One team's marker on the strip.
    struct Marker {
        TeamColor team = TeamColor::None;
        // Moved along its parent (the lane) by its anchors.
        Ref<RectTransform> marker;
        // Shown while this team leads; may be none.
        Ref<SceneObject> leaderMark;

        TL_RECORD_FIELDS(Marker, t) {
            t.Field("team", &Marker::team);
            t.Field("marker", &Marker::marker).Required();
            t.Field("leaderMark", &Marker::leaderMark);
        }
    };

    // --- designer settings
    std::vector<Marker> markers;
    // The leader's marker is this much bigger.
    float leaderScale = 1.35f;
    // A lead smaller than this share of the track does not change the leader, so two carts side
    // by side do not swap the mark every frame.
    float leadMargin = 0.005f;

    TL_FIELDS(RaceProgressStrip, t) {
        t.Field("markers", &RaceProgressStrip::markers);
        t.Field("leaderScale", &RaceProgressStrip::leaderScale).Above(0).Ratio();
        t.Field("leadMargin", &RaceProgressStrip::leadMargin).Range(0, 1);
    }
    // Every marker names a team colour of its own and its marker object.
    void CheckContent(FieldContext& context) const;

    // --- state, for tests and tools
    // 0 at the start of the first phase, 1 at the finish; 0 for a team the level lacks.
    float progressOf(TeamColor team) const;
    TeamColor leader() const { return _leader; }
    // Where the marker of `team` stands on its lane (its anchor), -1 without one.
    float markerPosition(TeamColor team) const;

    // The share of the whole track behind a follower on `path` at `percent`; `lengths` lists the
    // track's paths in the order of play with their lengths. Exposed for tests.
    struct Stretch {
        const SplinePath* path = nullptr;
        float start = 0.0f;
        float length = 0.0f;
    };
    static float ShareBehind(const Stretch* stretches, int count, const SplinePath* path,
                             double percent);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstRun() override;
    void OnLateFrameStep() override;

private:
    // The race is over: the strip leaves the screen to the podium, as the level label does.
    void Hide();
    static constexpr int kMaxTeams = 4;
    // A phase and its transition for up to this many phases.
    static constexpr int kMaxStretches = 16;

    struct Lane {
        Ref<Team> team;
        std::array<Stretch, kMaxStretches> stretches{};
        int count = 0;
        float progress = 0.0f;
    };

    void Measure(size_t index);
    void Place();

    std::array<Lane, kMaxTeams> _lanes{};
    TeamColor _leader = TeamColor::None;
};
