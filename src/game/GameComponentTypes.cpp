#include "game/GameComponentTypes.h"

#include "game/GameDataManager.h"

#include "crew/AIManuelMovement.h"
#include "crew/CharacterMovementController_DirectFollow.h"
#include "crew/CharacterMovementController_DynamicJoystick.h"
#include "crew/CharacterMovementController_SmoothFollow.h"
#include "crew/InstantFollowPos.h"
#include "crew/MoveForward.h"
#include "crew/PlayerMovementController.h"
#include "input/ClassicInputProvider.h"
#include "input/ContinuousDynamicJoystickInputManager.h"
#include "input/DirectFollowInputManager.h"
#include "input/SmoothFollowInputManager.h"

#include "levels/FirstScene.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Fields.h"

void AddGameComponentTypes(ComponentRegistry& registry) {
    registry.Add<SaveManager>();
    registry.Add<LevelManager>();
    registry.Add<FirstScene>();
    registry.Add<Level>();
    registry.Add<GameDataManager>();
    // The finger-input family and the movers it drives.
    registry.Add<ClassicInputProvider>();
    registry.Add<ContinuousDynamicJoystickInputManager>();
    registry.Add<DirectFollowInputManager>();
    registry.Add<SmoothFollowInputManager>();
    registry.Add<PlayerMovementController>();
    registry.Add<CharacterMovementController_DirectFollow>();
    registry.Add<CharacterMovementController_DynamicJoystick>();
    registry.Add<CharacterMovementController_SmoothFollow>();
    registry.Add<MoveForward>();
    registry.Add<InstantFollowPos>();
    registry.Add<AIManuelMovement>();
}
