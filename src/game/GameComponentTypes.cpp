#include "game/GameComponentTypes.h"

#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/FinalStandings.h"
#include "game/GameDataManager.h"
#include "game/GameDeveloperKeys.h"
#include "game/GameManager.h"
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
}
