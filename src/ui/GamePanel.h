#pragma once
// The in-game HUD, the panel of type Game active from the start of a level: the level label, the
// money label, the cart joystick (a vertical slider shown while the player's miner rides the
// cart), the forward-push finger of a tutorial level, the drag-to-move hint and the blue
// underwater tint. It reacts only to events and input and never changes the game state, apart
// from the test operation that skips to the next level.

#include "events/GameEvents.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Panel.h"

class GamePanel : public Panel {
    TL_COMPONENT(GamePanel)

    // --- designer settings
    Ref<Text> moneyAmountText;
    float textAnimationDuration = 1.0f;
    Ref<Image> _damage_Indicator;
    // Its direct children carry the images that turn green while the Blue foot boy rides along.
    Ref<SceneObject> cartJoystick;
    // The knob of the cart joystick.
    Ref<RectTransform> joystickFront;
    // Knob travel, in UI units, for a full joystick deflection.
    float joystickMovementThreshold = 115.0f;
    Ref<Image> leftExitMarker;
    Ref<Image> rightExitMarker;
    Ref<Text> levelText;
    Ref<SceneObject> blueScreen;
    Ref<SceneObject> dragToMoveImage;
    bool isTutorial = false;
    Ref<SceneObject> cartForwardMoveTutorialFinger;

    // --- state
    // The knob's rest height, taken when first run.
    float joystickInitialYPos = 0.0f;
    Tween joystickReturningTween;

    TL_FIELDS(GamePanel, t) {
        AddPanelFields(t);
        t.Field("moneyAmountText", &GamePanel::moneyAmountText).Required();
        t.Field("textAnimationDuration", &GamePanel::textAnimationDuration).Min(0).Duration();
        t.Field("damage_Indicator", &GamePanel::_damage_Indicator);
        t.Field("cartJoystick", &GamePanel::cartJoystick).Required();
        t.Field("joystickFront", &GamePanel::joystickFront).Required();
        t.Field("joystickMovementThreshold", &GamePanel::joystickMovementThreshold).Min(0).Size();
        t.Field("leftExitMarker", &GamePanel::leftExitMarker);
        t.Field("rightExitMarker", &GamePanel::rightExitMarker);
        t.Field("levelText", &GamePanel::levelText).Required();
        t.Field("blueScreen", &GamePanel::blueScreen).Required();
        t.Field("dragToMoveImage", &GamePanel::dragToMoveImage).Required();
        t.Field("isTutorial", &GamePanel::isTutorial);
        t.Field("cartForwardMoveTutorialFinger", &GamePanel::cartForwardMoveTutorialFinger);
    }
    // The labels, the joystick, its knob, the tint and the hint must be set; the finger too in
    // a tutorial level.
    void CheckContent(FieldContext& context) const;

    // --- event handlers
    void UpdateMoneyText(int amount);
    void EnableCartJoystick(TeamColor color);
    void DisableCartJoystick(TeamColor color, bool isRightSide);
    void DisableCartJoystick();
    void DisableCartForwardMoveTutorialFinger();
    void DisableLevelText();
    void EnableBlueScreen();
    void DisableBlueScreen();
    void CartJoystickGreen();
    void CartJoystickWhite();
    // Joystick callback: moves the knob by the vertical part of the input.
    void SetCartJoystickPos(Vec2 input);

    // --- other operations
    void SetLevelText(TeamColor color);
    // Records a win and opens the next level at once (a test button).
    void NextSceneTesting();
    void DisableDragToMoveImage();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstRun() override;
    void OnFrameStep() override;
    void OnDestroyed() override;

private:
    void TintCartJoystick(Color color);
};
