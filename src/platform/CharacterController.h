#pragma once
// A character moved by code, not by forces: an upright capsule that walks, slides along walls and
// stands on ground. Move collides with solid colliders (triggers are passed through, and see the
// controller as they see a rigid body) and calls OnControllerHit on its object's components for
// each collider it ran into, after the move. The capsule ignores its object's rotation.

#include "platform/Math.h"
#include "platform/Physics.h"

// What a move ran into; given to OnControllerHit.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    // The whole move asked for: its direction and length.
    Vec3 moveDirection;
    float moveLength = 0.0f;

    SceneObject* sceneObject() const;
    Rigidbody* rigidbody() const;
};

// Which sides of the capsule touched something during the last move.
enum CollisionFlags : int {
    CollidedNone = 0,
    CollidedSides = 1,
    CollidedAbove = 2,
    CollidedBelow = 4,
};

class CharacterController : public Collider {
    TL_COMPONENT(CharacterController)
    CharacterController() = default;

    // --- moving
    // Moves by `displacement` (world units), colliding and sliding; returns the collision flags.
    int Move(Vec3 displacement);
    // Walks at `velocity` (units per second) over this frame's time; the vertical part is ignored
    // and gravity pulls the character down while it is in the air. Returns isGrounded.
    bool SimpleMove(Vec3 velocity);

    // --- state after the last move
    bool isGrounded() const { return (_flags & CollidedBelow) != 0; }
    int collisionFlags() const { return _flags; }
    // Distance actually moved over the time of the last move.
    Vec3 velocity() const { return _velocity; }

    // --- shape and walking settings
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    // Steepest ground, in degrees, that still counts as floor; steeper is a wall.
    float slopeLimit = 45.0f;
    // Highest ledge the character steps onto while walking.
    float stepOffset = 0.3f;
    // Gap kept between the capsule and what it touches.
    float skinWidth = 0.08f;
    // Moves shorter than this do nothing.
    float minMoveDistance = 0.001f;

    Shape shape() const override { return Shape::Capsule; }
    float shapeRadius() const override { return _radius; }
    float shapeHeight() const override { return _height; }
    bool isCharacterController() const override { return true; }

    TL_FIELDS(CharacterController, t) {
        t.Field("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
        t.Field("center", &Collider::center, &Collider::SetCenter).Position().Position();
        t.Field("radius", &CharacterController::radius, &CharacterController::SetRadius)
            .Above(0)
            .Size();
        t.Field("height", &CharacterController::height, &CharacterController::SetHeight)
            .Above(0)
            .Size();
        t.Field("slopeLimit", &CharacterController::slopeLimit).Range(0, 90);
        t.Field("stepOffset", &CharacterController::stepOffset).Min(0).Size();
        t.Field("skinWidth", &CharacterController::skinWidth).Min(0).Size();
        t.Field("minMoveDistance", &CharacterController::minMoveDistance).Min(0).Size();
    }

    // For the backend: records the outcome of a move.
    void SetMoveResult(int flags, Vec3 velocity) {
        _flags = flags;
        _velocity = velocity;
    }

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _flags = CollidedNone;
    Vec3 _velocity;
    float _fallSpeed = 0.0f;  // downward speed built up by SimpleMove while airborne
};
