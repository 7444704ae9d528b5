/*
 * Builds the service set through one run of install calls, then ties it to the window with an
 * overlay painter that draws the interface on every Draw.
 */
#include "platform/sdl/SdlPlatform.h"

#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/PlatformSetup.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/bullet/PhysicsWorld.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/UiGeometry.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

void InstallWindowPlatform(Engine& engine, SdlWindow& window, bool withSound,
                           std::unique_ptr<InputBackend> scriptedInput, bool windowInput,
                           std::unique_ptr<HapticsBackend> haptics) {
    // Only one branch runs, so the script is moved once; with `windowInput` false and no script,
    // InstallInput receives a null backend.
    InputService& input = windowInput ? InstallSdlInput(engine, window, std::move(scriptedInput))
                                      : InstallInput(engine, std::move(scriptedInput));
    InstallPhysics(engine);
    InstallTweens(engine);
    if (withSound) {
        InstallSdlAudio(engine);
    } else {
        InstallAudio(engine);
    }
    InstallHaptics(engine, std::move(haptics));
    ConnectInputAndUI(input, InstallUI(engine));
    // Capturing the window by reference holds because the window itself stores the painter.
    // Statistics, insets and the pause veil are painted later, over the interface.
    window.AddOverlayPainter([&window](SpriteBatch& overlay, Vec2 size) {
        AddUserInterface(overlay, window.renderer().font(), size);
    });
}
