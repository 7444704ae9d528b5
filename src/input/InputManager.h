#pragma once
// The one place the game reads the pointer. Every frame it polls the first touch and the primary
// mouse button and turns them into five static callbacks: a press (OnClickStart), a move while
// held (OnPointerMove), the on-screen joystick's direction while held (OnJoystickMove), a release
// (OnClickEnd) and a swipe (OnSwipe). Gameplay never reads touches itself.
//
// Subscribers learn of a release only from the missing callback: nothing is raised while the
// pointer is up, and no final zero direction is sent. Only the first touch is followed; a touch
// that the platform cancels raises neither OnClickEnd nor OnSwipe.
//
// A scene singleton; a second manager destroys its whole object when created.

#include "input/InputCallback.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/SceneGraph.h"
#include "platform/VirtualJoystick.h"

class InputManager : public Component {
    TL_COMPONENT(InputManager)

    static inline Ref<InputManager> Instance;

    // --- callbacks; static, so a component may subscribe before the manager exists
    static inline InputCallback<Vec3> OnClickStart;
    // Delta since the previous frame, then position (screen pixels).
    static inline InputCallback<Vec3, Vec3> OnPointerMove;
    static inline InputCallback<Vec2> OnJoystickMove;
    static inline InputCallback<Vec3> OnClickEnd;
    // Release position minus press position.
    static inline InputCallback<Vec3> OnSwipe;

    // --- designer settings
    // Its direction is forwarded while the pointer is held; none: no joystick callback.
    Ref<VirtualJoystick> joystick;
    // Pixels between press and release beyond which a release is also a swipe.
    float swipeTreshold = 1.0f;

    // --- state
    // Last pointer position seen; zero after every release.
    Vec3 pointerPosition;
    // Pointer position at the last press.
    Vec3 startPos;

    TL_FIELDS(InputManager, t) {
        t.Field("joystick", &InputManager::joystick);
        t.Field("swipeTreshold", &InputManager::swipeTreshold).Min(0).Size();
    }

protected:
    void OnCreated() override;
    void OnFrameStep() override;

private:
    // The first touch's position when there is a touch, else the mouse position.
    static Vec3 PointerPosition();
};
