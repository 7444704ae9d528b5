#include "game/GameComponentTypes.h"

#include "camera/AlignToCamera.h"
#include "camera/CamSwitchTrigger.h"
#include "camera/CameraController.h"
#include "camera/ChangeCameraSettings.h"
#include "camera/LensorShake.h"
#include "camera/MainCameraAngle.h"
#include "camera/MidCamAngle.h"
#include "camera/MyCamSwitcher.h"
#include "camera/ToggleCameraAngle.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/RollingWheel.h"
#include "crew/AnimationsDemo.h"
#include "crew/AnimationsHandler.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/FinalStandings.h"
#include "game/GameDataManager.h"
#include "game/GameDeveloperKeys.h"
#include "game/GameManager.h"
#include "game/TeamPaint.h"
#include "input/InputManager.h"
#include "input/JoystickView.h"
#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Fields.h"
#include "ui/ButtonKeyShortcut.h"
#include "ui/CurrencyAmountHolder.h"
#include "ui/EndGameFailPanel.h"
#include "ui/EndGameSuccessPanel.h"
#include "ui/FireEventOnClick.h"
#include "ui/FloatingDollarTextPanel.h"
#include "ui/GamePanel.h"
#include "ui/Panel.h"
#include "ui/PanelWithCurrencyAmounts.h"
#include "ui/PlayKestorAnimationOnEnable.h"
#include "ui/SendMessageOnEnable.h"
#include "ui/SetPanelBounds.h"
#include "ui/SettingsToggleButton.h"
#include "ui/TapToStartPanel.h"
#include "ui/UIManager.h"

void AddGameComponentTypes(ComponentRegistry& registry) {
    registry.Add<SaveManager>();
    registry.Add<LevelManager>();
    registry.Add<FirstScene>();
    registry.Add<Level>();
    registry.Add<GameDataManager>();
    // Game flow and its screens.
    registry.Add<GameManager>();
    registry.Add<FinalStandings>();
    registry.Add<GameDeveloperKeys>();
    registry.Add<InputManager>();
    registry.Add<JoystickView>();
    registry.Add<SoundEffectPlayer>();
    registry.Add<VibrationManager>();
    registry.Add<Panel>();
    registry.Add<UIManager>();
    registry.Add<GamePanel>();
    registry.Add<TapToStartPanel>();
    registry.Add<EndGameSuccessPanel>();
    registry.Add<EndGameFailPanel>();
    registry.Add<SettingsToggleButton>();
    registry.Add<SetPanelBounds>();
    registry.Add<FireEventOnClick>();
    registry.Add<PlayKestorAnimationOnEnable>();
    registry.Add<SendMessageOnEnable>();
    registry.Add<ButtonKeyShortcut>();
    registry.Add<CurrencyAmountHolder>();
    registry.Add<PanelWithCurrencyAmounts>();
    registry.Add<FloatingDollarTextPanel>();
    // Looks: team colours, characters' animations, cart wheels.
    registry.Add<TeamPaint>();
    registry.Add<AnimationsHandler>();
    registry.Add<AnimationsDemo>();
    registry.Add<RollingWheel>();
    // The cart's scene data.
    registry.Add<Cart>();
    registry.Add<CartAttachedPeopleController>();
    // Cameras.
    registry.Add<MainCameraAngle>();
    registry.Add<MidCamAngle>();
    registry.Add<ChangeCameraSettings>();
    registry.Add<ToggleCameraAngle>();
    registry.Add<MyCamSwitcher>();
    registry.Add<CamSwitchTrigger>();
    registry.Add<LensorShake>();
    registry.Add<CameraController>();
    registry.Add<AlignToCamera>();
}
