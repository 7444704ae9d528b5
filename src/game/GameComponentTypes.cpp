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
#include "game/GameDataManager.h"
#include "game/TeamPaint.h"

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
