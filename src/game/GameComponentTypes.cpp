#include "game/GameComponentTypes.h"

#include "camera/AlignToCamera.h"
#include "camera/CamSwitchTrigger.h"
#include "camera/CameraController.h"
#include "camera/CameraRigTrigger.h"
#include "camera/ChangeCameraSettings.h"
#include "camera/LensorShake.h"
#include "camera/MainCameraAngle.h"
#include "camera/MidCamAngle.h"
#include "camera/PlayFraming.h"
#include "camera/MyCamSwitcher.h"
#include "camera/ToggleCameraAngle.h"
#include "cart/BreakObjectOnCollision.h"
#include "cart/Cart.h"
#include "cart/CartDeveloperKeys.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartMovementAI.h"
#include "cart/CartRailSetter.h"
#include "cart/CartSpeedAlterationTrigger.h"
#include "cart/Multiplier.h"
#include "cart/RollingWheel.h"
#include "cart/SplineController.h"
#include "cart/SplineCoupleHandler.h"
#include "cart/SplineTransitionsHandler.h"
#include "cart/UnderwaterTrigger.h"
#include "playground/AIManuelMovement.h"
#include "crew/AIRailGatherer.h"
#include "crew/AnimationsDemo.h"
#include "crew/AnimationsHandler.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "feedback/AnimateTiling.h"
#include "feedback/BackAndForthMovement.h"
#include "feedback/BigToSmallDoScale.h"
#include "feedback/DisableAfterSeconds.h"
#include "feedback/FloatingTextSpawner.h"
#include "feedback/PopUp3DText.h"
#include "feedback/ScaleUpAndDown.h"
#include "playground/CharacterMovementController_DirectFollow.h"
#include "playground/CharacterMovementController_DynamicJoystick.h"
#include "playground/CharacterMovementController_SmoothFollow.h"
#include "playground/InstantFollowPos.h"
#include "playground/MoveForward.h"
#include "playground/MoverTestKeys.h"
#include "playground/MyCharacterController.h"
#include "crew/RailGatherer.h"
#include "playground/PlayerMovementController.h"
#include "playground/ReturnToStart.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/FinalStandings.h"
#include "game/GameDataManager.h"
#include "game/GameDeveloperKeys.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "game/TeamPaint.h"
#include "playground/ClassicInputProvider.h"
#include "playground/ContinuousDynamicJoystickInputManager.h"
#include "playground/DirectFollowInputManager.h"
#include "input/InputManager.h"
#include "input/JoystickView.h"
#include "playground/SmoothFollowInputManager.h"
#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Fields.h"
#include "rails/PhaseShortcut.h"
#include "rails/PoolManager.h"
#include "rails/Pools.h"
#include "rails/Rail.h"
#include "rails/RailMaterialsManager.h"
#include "rails/RailPieceMesh.h"
#include "rails/RailPrefabsManager.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"
#include "ui/ButtonKeyShortcut.h"
#include "ui/CartEdgeMarker.h"
#include "ui/CurrencyAmountHolder.h"
#include "ui/EndGameFailPanel.h"
#include "ui/EndGameSuccessPanel.h"
#include "ui/FireEventOnClick.h"
#include "ui/FloatingDollarTextPanel.h"
#include "ui/GamePanel.h"
#include "ui/Panel.h"
#include "ui/PanelWithCurrencyAmounts.h"
#include "ui/RaceProgressStrip.h"
#include "ui/WinCoinBurst.h"
#include "ui/PlayKestorAnimationOnEnable.h"
#include "ui/SendMessageOnEnable.h"
#include "ui/SetPanelBounds.h"
#include "ui/SettingsToggleButton.h"
#include "ui/TapToStartPanel.h"
#include "ui/UIManager.h"
#include "feedback/ActionEffects.h"
#include "feedback/WaterSplash.h"
#include "ui/FullScreenBackdrop.h"
#include "ui/WinnerText.h"
#include "world/FinishCelebration.h"
#include "world/LevelWorld.h"

void AddGameComponentTypes(ComponentRegistry& registry) {
    // Start-up: the saved progress, the level order, the tuning numbers.
    registry.Add<SaveManager>();
    registry.Add<LevelManager>();
    registry.Add<FirstScene>();
    registry.Add<GameDataManager>();
    // The flow of a level: its state, its teams, the podium, the developer keys.
    registry.Add<GameManager>();
    registry.Add<Team>();
    registry.Add<FinalStandings>();
    registry.Add<GameDeveloperKeys>();
    // The world around the race and the finish's celebration.
    registry.Add<LevelWorld>();
    registry.Add<FinishCelebration>();
    // Input, sound and haptics.
    registry.Add<InputManager>();
    registry.Add<JoystickView>();
    registry.Add<SoundEffectPlayer>();
    registry.Add<FloatingTextSpawner>();
    registry.Add<PopUp3DText>();
    registry.Add<VibrationManager>();
    // Effects that make actions felt, the water's moving surface.
    registry.Add<ActionEffects>();
    registry.Add<WaterSplash>();
    registry.Add<AnimateTiling>();
    // The panels and their helpers.
    registry.Add<UIManager>();
    registry.Add<GamePanel>();
    registry.Add<CartEdgeMarker>();
    registry.Add<RaceProgressStrip>();
    registry.Add<WinCoinBurst>();
    registry.Add<CurrencyAmountHolder>();
    registry.Add<PanelWithCurrencyAmounts>();
    registry.Add<TapToStartPanel>();
    registry.Add<EndGameSuccessPanel>();
    registry.Add<EndGameFailPanel>();
    registry.Add<SettingsToggleButton>();
    registry.Add<SetPanelBounds>();
    registry.Add<PlayKestorAnimationOnEnable>();
    registry.Add<SendMessageOnEnable>();
    registry.Add<ButtonKeyShortcut>();
    registry.Add<WinnerText>();
    registry.Add<FullScreenBackdrop>();
    // Looks: team colours, the characters' animations, cart wheels, the gallery's animations.
    registry.Add<TeamPaint>();
    registry.Add<AnimationsHandler>();
    registry.Add<AnimationsDemo>();
    registry.Add<RollingWheel>();
    // Cameras.
    registry.Add<MainCameraAngle>();
    registry.Add<ChangeCameraSettings>();
    registry.Add<ToggleCameraAngle>();
    registry.Add<MyCamSwitcher>();
    registry.Add<LensorShake>();
    registry.Add<AlignToCamera>();
    registry.Add<PlayFraming>();
    registry.Add<CameraRigTrigger>();
    // Rails: pools, catalogues, the rail, its spots and their grids, and the rails' effects.
    registry.Add<PoolManager>();
    registry.Add<RailMaterialsManager>();
    registry.Add<RailPrefabsManager>();
    registry.Add<Rail>();
    registry.Add<RailPieceMesh>();
    registry.Add<RailSpawner>();
    registry.Add<RailSpawnerSpawner>();
    registry.Add<PhaseShortcut>();
    registry.Add<BackAndForthMovement>();
    registry.Add<DisableAfterSeconds>();
    // The crew: the characters gathering rails, the player's walking.
    registry.Add<RailGatherer>();
    registry.Add<AIRailGatherer>();
    registry.Add<PlayerMovementControllerOmniDirectional>();
    // The cart and its track: the pile and the crew aboard, the track's phases and the rail
    // laying, the speed model (the player's and the computer's), the phase switcher.
    registry.Add<Cart>();
    registry.Add<CartAttachedPeopleController>();
    registry.Add<SplineCoupleHandler>();
    registry.Add<CartRailSetter>();
    registry.Add<CartMovement>();
    registry.Add<CartMovementAI>();
    registry.Add<SplineTransitionsHandler>();
    registry.Add<CartDeveloperKeys>();
    // Track triggers.
    registry.Add<CartSpeedAlterationTrigger>();
    registry.Add<UnderwaterTrigger>();
    registry.Add<Multiplier>();
    registry.Add<BreakObjectOnCollision>();
    // The movers' playground: the finger-input family and the movers it drives.
    registry.Add<ClassicInputProvider>();
    registry.Add<ContinuousDynamicJoystickInputManager>();
    registry.Add<DirectFollowInputManager>();
    registry.Add<SmoothFollowInputManager>();
    registry.Add<MyCharacterController>();
    registry.Add<PlayerMovementController>();
    registry.Add<CharacterMovementController_DirectFollow>();
    registry.Add<CharacterMovementController_DynamicJoystick>();
    registry.Add<CharacterMovementController_SmoothFollow>();
    registry.Add<MoveForward>();
    registry.Add<InstantFollowPos>();
    registry.Add<AIManuelMovement>();
    registry.Add<ReturnToStart>();
    registry.Add<MoverTestKeys>();

    AddUnusedGameComponentTypes(registry);
}

void AddUnusedGameComponentTypes(ComponentRegistry& registry) {
    // Floating money texts.
    registry.Add<FloatingDollarTextPanel>();
    // Panels and buttons without a place in the shipped screens.
    registry.Add<Panel>();
    registry.Add<FireEventOnClick>();
    // Small self-running effects.
    registry.Add<BigToSmallDoScale>();
    registry.Add<ScaleUpAndDown>();
    // Camera operations.
    registry.Add<MidCamAngle>();
    registry.Add<CamSwitchTrigger>();
    registry.Add<CameraController>();
    // Levels as objects of one scene, pool keys as a component, a marker on track objects.
    registry.Add<Level>();
    registry.Add<Pools>();
    registry.Add<SplineController>();
}
