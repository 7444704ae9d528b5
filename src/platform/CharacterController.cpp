/*
 * Turns a requested displacement into a move by the current physics world, or shifts the object
 * directly when there is no world or it holds no slot in one. SimpleMove builds on Move: the
 * grounded state left by one move decides the fall speed used in the next. The size setters clamp
 * at zero before they call ShapeChanged.
 */
#include "platform/CharacterController.h"

#include <algorithm>

#include "platform/Time.h"

SceneObject* ControllerHit::sceneObject() const {
    return collider != nullptr ? &collider->sceneObject() : nullptr;
}
Rigidbody* ControllerHit::rigidbody() const {
    return collider != nullptr ? collider->attachedRigidbody() : nullptr;
}

void CharacterController::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    ShapeChanged();
}
void CharacterController::SetHeight(float height) {
    _height = std::max(0.0f, height);
    ShapeChanged();
}

int CharacterController::Move(Vec3 displacement) {
    if (PhysicsService* world = PhysicsService::Current(); world != nullptr && physicsSlot() >= 0) {
        return world->MoveCharacter(*this, displacement);
    }
    // Outside a world there is nothing to run into.
    sceneObject().SetPosition(sceneObject().position() + displacement);
    const float dt = Time::deltaTime();
    SetMoveResult(CollidedNone, dt > 0.0f ? displacement / dt : Vec3::zero());
    return CollidedNone;
}

bool CharacterController::SimpleMove(Vec3 velocity) {
    const float dt = Time::deltaTime();
    // A grounded character keeps a small pull down so that it follows the ground it walks on.
    const float g = Physics::gravity().y;
    // With g = -10 and dt = 0.02, a grounded character restarts at -0.2, while one in the air goes
    // from -0.2 to -0.4.
    _fallSpeed = isGrounded() ? g * dt : _fallSpeed + g * dt;
    Move(Vec3(velocity.x, 0.0f, velocity.z) * dt + Vec3(0.0f, _fallSpeed * dt, 0.0f));
    if (isGrounded())
        _fallSpeed = 0.0f;
    return isGrounded();
}
