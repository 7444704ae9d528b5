#include "camera/PlayFraming.h"

#include <algorithm>
#include <cmath>

#include "camera/RigCamera.h"
#include "cart/Cart.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/ui/Messages.h"

namespace {
// Rig operations a scene reaches by name (a CameraRigTrigger, a button).
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<PlayFraming>("HoldFraming", &PlayFraming::HoldFraming),
     MessageRegistry::Register<PlayFraming>("ResumeFraming", &PlayFraming::ResumeFraming), true);
}  // namespace

namespace {

// One axis of the solver: the camera's coordinate `along` that axis and how far back it must
// stand (`depth`, the coordinate along its forward) so that every point's projection
// a / (d * tanHalf) lies in [lo, hi], d being the point's depth c - depth.
struct Axis {
    const float* a;
    const float* c;
    int count;
    float tanHalf;
    float lo, hi;

    // The largest camera depth at which the points still fit between lo and hi.
    float DeepestFit() const {
        float best = 1e30f;
        const float span = (hi - lo) * tanHalf;
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j)
                best = std::min(best,
                                (a[i] - a[j] + hi * tanHalf * c[j] - lo * tanHalf * c[i]) / span);
        }
        return best;
    }
    // The camera coordinate that centres the points' range in [lo, hi] at `depth`.
    float Centre(float depth) const {
        float low = -1e30f, high = 1e30f;
        for (int i = 0; i < count; ++i) {
            const float d = c[i] - depth;
            low = std::max(low, a[i] - hi * tanHalf * d);
            high = std::min(high, a[i] - lo * tanHalf * d);
        }
        return (low + high) * 0.5f;
    }
};

float ToDevice(float safeFraction, float safeMin, float safeSize, float screenSize) {
    return (safeMin + safeFraction * safeSize) / screenSize * 2.0f - 1.0f;
}

}  // namespace

Vec3 PlayFraming::Glide::Follow(Vec3 real, bool snap, float glideTime) {
    const float gap = Vec3::Distance(at, real);
    if (snap || glideTime <= 0.0f || gap <= kJump * 0.05f || (!gliding && gap <= kJump)) {
        at = real;
        speed = Vec3::zero();
        gliding = false;
    } else {
        gliding = true;
        at = Vec3::SmoothDamp(at, real, speed, glideTime, Time::deltaTime());
    }
    return at;
}

Vec3 PlayFraming::Solve(const Vec3* points, int count, Quat rotation, float fieldOfView,
                        float aspect, Frame frame, float minDistance, float maxDistance) {
    const Vec3 right = rotation * Vec3::right();
    const Vec3 up = rotation * Vec3::up();
    const Vec3 forward = rotation * Vec3::forward();
    float a[kMaxPoints], b[kMaxPoints], c[kMaxPoints];
    count = std::clamp(count, 1, kMaxPoints);
    float middle = 0.0f;
    for (int i = 0; i < count; ++i) {
        a[i] = Vec3::Dot(points[i], right);
        b[i] = Vec3::Dot(points[i], up);
        c[i] = Vec3::Dot(points[i], forward);
        middle += c[i] / static_cast<float>(count);
    }
    const float tanV = std::tan(fieldOfView * 0.5f * MathF::Deg2Rad);
    const Axis across{a, c, count, tanV * aspect, frame.left, frame.right};
    const Axis upward{b, c, count, tanV, frame.bottom, frame.top};
    float depth = std::min({across.DeepestFit(), upward.DeepestFit(), middle - minDistance});
    depth = std::max(depth, middle - std::max(minDistance, maxDistance));
    return right * across.Centre(depth) + up * upward.Centre(depth) + forward * depth;
}

void PlayFraming::OnFirstRun() {
    _camera = RigCamera::Find(*this);
}

Team* PlayFraming::FindTeam() {
    const VirtualCamera* camera = _camera.get();
    const SceneObject* target = camera != nullptr ? camera->follow.get() : nullptr;
    if (target == nullptr)
        return nullptr;
    // Found once per target: a miner that jumps off its cart leaves the yard's hierarchy, and
    // only the first look sees it inside.
    if (target != _teamOf) {
        _teamOf = target;
        _team = nullptr;
        if (const RailGatherer* gatherer = target->GetComponent<RailGatherer>()) {
            _team = Team::Of(*gatherer);
        } else if (const Cart* cart = target->GetComponent<Cart>()) {
            _team = Team::Of(*cart);
        }
    }
    return _team.get();
}

void PlayFraming::OnLateFrameStep() {
    VirtualCamera* camera = _camera.get();
    Team* team = FindTeam();
    // Without a target (the player fell and the camera let go) the camera stays where it is.
    if (camera == nullptr || team == nullptr || _held)
        return;
    // The rotation is ours; a look-at target would turn the camera away from the frame. (A
    // camera following something outside every team, a showcase's focus, keeps its aim.)
    camera->lookAt = nullptr;
    const RailGatherer* miner = team->miner();
    const Cart* cart = team->cart();

    Vec3 points[kMaxPoints];
    int count = 0;
    float heading = 0.0f;
    _riding = (miner != nullptr && miner->inCart()) ||
              (GameManager::Instance && GameManager::Instance->State() == GameState::GameFinished);
    if (miner != nullptr) {
        if (const auto* walk = miner->GetComponent<PlayerMovementControllerOmniDirectional>()) {
            if (const SceneObject* follower = walk->playerFollower.get())
                heading = follower->eulerAngles().y;
        }
    }
    const Quat rotation = Quat::Euler(pitch, heading + yawOffset, 0.0f);
    const Vec3 minerAt = miner != nullptr ? miner->sceneObject().position() : Vec3::zero();
    // The cart as framed: put down elsewhere by the game (at a phase's start), it glides there.
    const Vec3 cartNow = cart != nullptr ? cart->sceneObject().position() : minerAt;
    const bool first = !_placed;
    const Vec3 cartAt = _cartGlide.Follow(cartNow, first, smoothTime);
    const bool minerShown = miner != nullptr && frameMiner && !miner->inCart();
    const bool cartShown =
        cart != nullptr && (!minerShown || Vec3::Distance(cartAt, minerAt) <= cartSpan);
    // What joins or leaves the frame, and the frame's lower edge, glide over smoothTime: a part
    // that leaves shrinks onto the other, so the camera never jumps.
    const float dt = Time::deltaTime();
    const float bottomGoal = currentFrameBottom();
    if (first || smoothTime <= 0.0f) {
        _minerWeight = minerShown ? 1.0f : 0.0f;
        _cartWeight = cartShown ? 1.0f : 0.0f;
        _bottom = bottomGoal;
        _placed = true;
    } else {
        _minerWeight = MathF::Clamp01(
            MathF::SmoothDamp(_minerWeight, minerShown ? 1.0f : 0.0f, _minerSpeed, smoothTime, dt));
        _cartWeight = MathF::Clamp01(
            MathF::SmoothDamp(_cartWeight, cartShown ? 1.0f : 0.0f, _cartSpeed, smoothTime, dt));
        _bottom = MathF::SmoothDamp(_bottom, bottomGoal, _bottomSpeed, smoothTime, dt);
    }
    if (miner != nullptr && _minerWeight > 0.0f) {
        // The miner with its stack on its back, and the ground around it where it gathers next.
        const float stackHeight =
            static_cast<float>(miner->StackSize()) * miner->distanceBetweenGatheredRails + 1.0f;
        const Vec3 corners[] = {Vec3::up() * stackHeight, Vec3(-gatherRadius, 0, -gatherRadius),
                                Vec3(gatherRadius, 0, gatherRadius),
                                Vec3(-gatherRadius, 0, gatherRadius),
                                Vec3(gatherRadius, 0, -gatherRadius)};
        for (const Vec3& corner : corners)
            points[count++] = Vec3::LerpUnclamped(cartAt, minerAt + corner, _minerWeight);
    }
    if (cart != nullptr && _cartWeight > 0.0f) {
        const Vec3 side = rotation * Vec3::right() * cartRadius;
        for (const Vec3& part : {Vec3::zero(), side, side * -1.0f, Vec3::up() * cartHeight})
            points[count++] = Vec3::LerpUnclamped(minerAt, cartAt + part, _cartWeight);
        // The next stretch of the path it runs on; past its end, straight on, so the point does
        // not jump back when the cart moves onto the path that follows.
        if (const auto* follower = cart->GetComponent<PathFollower>()) {
            if (const SplinePath* path = follower->spline.get()) {
                const double at = follower->percent();
                const double ahead = path->Travel(at, lookAhead);
                const PathSample end = path->Evaluate(ahead);
                // Measured only when the path ran out before the look-ahead did.
                const float left =
                    ahead >= 1.0 && !path->closed()
                        ? lookAhead - path->CalculateLength(std::min(at, ahead), ahead)
                        : 0.0f;
                const Vec3 point = _aheadGlide.Follow(
                    end.position + end.forward * std::max(0.0f, left), first, smoothTime);
                points[count++] = Vec3::LerpUnclamped(minerAt, point, _cartWeight);
            }
        }
    }
    if (count == 0)
        return;

    const Rect safe = Screen::safeArea();
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const Frame frame{ToDevice(frameLeft, safe.x, safe.width, width),
                      ToDevice(frameRight, safe.x, safe.width, width),
                      ToDevice(_bottom, safe.y, safe.height, height),
                      ToDevice(frameTop, safe.y, safe.height, height)};
    const Vec3 position = Solve(points, count, rotation, camera->fieldOfView, width / height, frame,
                                minDistance, maxDistance);
    if (const SceneObject* target = camera->follow.get())
        camera->body.followOffset = position - target->position();
    sceneObject().SetRotation(rotation);
}

void PlayFraming::CheckContent(FieldContext& context) const {
    RigCamera::Require(*this, context);
    if (const VirtualCamera* camera = GetComponent<VirtualCamera>()) {
        if (camera->body.binding != CameraBinding::World)
            context.Error(
                "its VirtualCamera's body.binding must be World: the offset it sets is in world "
                "axes");
    }
    if (frameLeft >= frameRight) {
        FieldContext::Scope scope(context, "frameRight");
        context.Error("must be greater than frameLeft");
    }
    if (std::max(frameBottom, frameBottomRiding) >= frameTop) {
        FieldContext::Scope scope(context, "frameTop");
        context.Error("must be greater than frameBottom and frameBottomRiding");
    }
    if (maxDistance < minDistance) {
        FieldContext::Scope scope(context, "maxDistance");
        context.Error("must be at least minDistance");
    }
}
