/*
 * Links the input and UI services through two callbacks, one in each direction, and assembles a
 * headless engine from its parts. The link is made last, since it needs both services to exist
 * already.
 */
#include "platform/PlatformSetup.h"

#include "platform/Input.h"
#include "platform/UI.h"
#include "platform/bullet/PhysicsWorld.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/tween/TweenService.h"

void ConnectInputAndUI(InputService& input, UIEventSystem& ui) {
    input.SetPointerOverUIQuery([](Vec2 position) { return UI::IsPointerOverUIElement(position); });
    // The callback holds `input` by reference, so the input service must stay alive while the UI
    // can still call it.
    ui.SetPointerSource([&input](PointerSample* out, int capacity) {
        int n = 0;
        for (int i = 0; i < input.touchCount() && n < capacity; ++i) {
            const Touch& t = input.touch(i);
            out[n++] = {t.fingerId, t.position,
                        t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled};
        }
        // The release frame is reported too, with held false. Touches fill the buffer first, so a
        // full one leaves the mouse out.
        if (n < capacity && (input.mouseHeld(0) || input.mouseUp(0))) {
            out[n++] = {-1, input.mousePosition(), input.mouseHeld(0)};
        }
        return n;
    });
}

HeadlessPlatform InstallHeadlessPlatform(Engine& engine) {
    HeadlessInput& input = InstallHeadlessInput(engine);
    PhysicsWorld& physics = InstallPhysics(engine);
    InstallTweens(engine);
    HeadlessAudio& audio = InstallHeadlessAudio(engine);
    HeadlessHaptics& haptics = InstallHeadlessHaptics(engine);
    UIEventSystem& ui = InstallUI(engine);
    ConnectInputAndUI(*engine.GetService<InputService>(), ui);
    return {input, physics, audio, haptics, ui};
}
