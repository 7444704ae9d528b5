#pragma once
// The finger-input provider of phones and desktops: every frame it reads the first touch, or the
// primary mouse button when no finger is down, and makes at most one finger call of it: down on
// the frame the pointer goes down (no update on that frame), update every later frame while it is
// held, up on the frame it is released or the platform cancels the touch.
//
// A mouse press and release inside one frame gives the down on that frame and the up on the
// next, and a provider switched off while a finger is down raises its up, so a subscriber never
// stays pressed without a finger.

#include "playground/AInputProvider.h"
#include "platform/Fields.h"

class ClassicInputProvider : public AInputProvider {
    TL_COMPONENT(ClassicInputProvider)

    TL_FIELDS(ClassicInputProvider, t) {
        t.Field("considerFingerOverUI", &ClassicInputProvider::considerFingerOverUI);
    }

protected:
    void OnFrameStep() override;
    void OnDisabled() override;

private:
    // This frame's pointer, from the first touch or else the primary mouse button.
    struct Pointer {
        bool down = false;
        bool held = false;
        bool up = false;
        Vec3 position;
        int pointerId = -1;  // the touch's finger id, -1 for the mouse
    };
    static Pointer ReadPointer();

    void Release(Vec3 position);

    // A down went out and its up has not.
    bool _fingerDown = false;
    bool _gestureOverUI = false;
    bool _upPending = false;
    Vec3 _lastPosition;
};
