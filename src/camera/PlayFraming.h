#pragma once
// Frames the play on a virtual camera whatever the phone's aspect: each frame it places the
// camera so that what matters stays inside a frame of the safe area. What matters comes from
// the team of the camera's follow target (a miner or a cart): on foot, the miner, the rails
// within reach of it and its cart when near enough; riding, the cart and the next stretch of
// its path. The frame's lower edge rises while riding and after the finish, so the cart stays
// above the thumb. The heading is the yaw of the player's follower (turned at each phase), so
// the view turns with the track. Sits on a VirtualCamera's object; it sets the follow offset and
// the object's rotation itself, so the camera's look-at target is dropped. A camera following
// something outside every team (a showcase's focus) is left as it is.

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualCamera.h"

class Team;

class PlayFraming : public Component {
    TL_COMPONENT(PlayFraming)

    // --- designer-set
    // Downward tilt of the view, in degrees.
    float pitch = 50.0f;
    // Added to the follower's heading.
    float yawOffset = 0.0f;
    // Distance from the middle of what is framed, in world units: never nearer, never farther.
    float minDistance = 12.0f;
    float maxDistance = 45.0f;
    // How far ahead of the cart the next stretch of its path is framed, in world units.
    float lookAhead = 8.0f;
    // Around the miner on foot: the rails it can reach next.
    float gatherRadius = 2.5f;
    // The miner's cart is framed while it stands at most this far from the miner; farther, the
    // HUD's edge marker points to it.
    float cartSpan = 16.0f;
    // The cart's half width and its height with what shows over it (the "empty" badge), so the
    // whole cart is framed, not its middle.
    float cartRadius = 1.6f;
    float cartHeight = 3.8f;
    // Whether the miner is framed at all (a camera that shows the cart's run only need not).
    bool frameMiner = true;
    // Seconds the camera takes to settle on a new framing (a spring without overshoot), so a
    // change of what is framed (climbing in, a phase's new heading) glides instead of jumping.
    float smoothTime = 0.5f;
    // The frame, as fractions of the safe area (0 left or bottom, 1 right or top).
    float frameLeft = 0.08f;
    float frameRight = 0.92f;
    float frameTop = 0.72f;
    float frameBottom = 0.12f;
    // The lower edge while riding and after the finish: above the thumb's zone.
    float frameBottomRiding = 0.42f;

    TL_FIELDS(PlayFraming, t) {
        t.Field("pitch", &PlayFraming::pitch).Range(5, 89);
        t.Field("yawOffset", &PlayFraming::yawOffset).Angle();
        t.Field("minDistance", &PlayFraming::minDistance).Above(0).Size();
        t.Field("maxDistance", &PlayFraming::maxDistance).Above(0).Size();
        t.Field("lookAhead", &PlayFraming::lookAhead).Min(0).Size();
        t.Field("gatherRadius", &PlayFraming::gatherRadius).Min(0).Size();
        t.Field("cartSpan", &PlayFraming::cartSpan).Min(0).Size();
        t.Field("cartRadius", &PlayFraming::cartRadius).Min(0).Size();
        t.Field("cartHeight", &PlayFraming::cartHeight).Min(0).Size();
        t.Field("frameMiner", &PlayFraming::frameMiner);
        t.Field("smoothTime", &PlayFraming::smoothTime).Min(0).Duration();
        t.Field("frameLeft", &PlayFraming::frameLeft).Range(0, 1);
        t.Field("frameRight", &PlayFraming::frameRight).Range(0, 1);
        t.Field("frameTop", &PlayFraming::frameTop).Range(0, 1);
        t.Field("frameBottom", &PlayFraming::frameBottom).Range(0, 1);
        t.Field("frameBottomRiding", &PlayFraming::frameBottomRiding).Range(0, 1);
    }
    // Needs a VirtualCamera with world binding on its object, and a frame that is not empty.
    void CheckContent(FieldContext& context) const;

    // --- the solver, for any set of points
    struct Frame {
        // Normalised device coordinates, -1..1.
        float left, right, bottom, top;
    };
    // The position from which a camera turned by `rotation`, with vertical field of view
    // `fieldOfView` on a screen of `aspect`, sees every point inside `frame`, as near as it can
    // (never nearer than `minDistance` to their middle nor farther than `maxDistance`).
    static Vec3 Solve(const Vec3* points, int count, Quat rotation, float fieldOfView, float aspect,
                      Frame frame, float minDistance, float maxDistance);

    // --- operations a scene reaches by name
    // Stops framing, so that a rig operation's framing stands until ResumeFraming.
    void HoldFraming() { _held = true; }
    void ResumeFraming() { _held = false; }
    bool held() const { return _held; }

    // The frame's lower edge in use (a fraction of the safe area), for tests and the HUD.
    float currentFrameBottom() const { return _riding ? frameBottomRiding : frameBottom; }

protected:
    void OnFirstRun() override;
    // After every frame step and tween, before the brain (which the rig places after its
    // cameras): what is framed has moved for this frame.
    void OnLateFrameStep() override;

private:
    static constexpr int kMaxPoints = 12;
    // A cart that moves farther than this in one frame was put down elsewhere (world units).
    static constexpr float kJump = 1.5f;
    Team* FindTeam();

    Ref<VirtualCamera> _camera;
    Ref<Team> _team;
    const SceneObject* _teamOf = nullptr;
    bool _riding = false;
    bool _held = false;
    bool _placed = false;
    // How much of the miner and of the cart is framed (0..1), and the frame's lower edge, with
    // the speeds they glide at.
    float _minerWeight = 0.0f, _minerSpeed = 0.0f;
    float _cartWeight = 0.0f, _cartSpeed = 0.0f;
    float _bottom = 0.0f, _bottomSpeed = 0.0f;
    // A point of the frame that moved farther than kJump in one frame glides to where it went.
    struct Glide {
        Vec3 at, speed;
        bool gliding = false;
        Vec3 Follow(Vec3 real, bool snap, float glideTime);
    };
    Glide _cartGlide, _aheadGlide;
};
