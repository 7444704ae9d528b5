/*
 * Turns game events and joystick input into changes of the HUD's labels, colours and active flags.
 * OnEnabled and OnDisabled hold matching lists of subscriptions, which tie the handlers to the
 * time the panel is enabled. The joystick knob has two writers, SetCartJoystickPos while input
 * arrives and the return tween that OnFrameStep starts on release; each kills a running tween
 * before it takes over. The handlers test their references first, so an unset one skips only its
 * own part.
 */
#include "ui/GamePanel.h"

#include <string>

#include "events/EventManager.h"
#include "game/GameManager.h"
#include "game/RequiredReferences.h"
#include "input/InputManager.h"
#include "levels/SaveManager.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Messages.h"

using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {
// The comma expression does the registering while the constant is initialised, before the game
// needs the names. Senders find the operations by these strings, so a renamed method must keep its
// string or the senders must change with it.
[[maybe_unused]] const bool kRegistered =
    (MessageRegistry::Register<GamePanel>("NextSceneTesting", &GamePanel::NextSceneTesting),
     MessageRegistry::Register<GamePanel>("DisableDragToMoveImage",
                                          &GamePanel::DisableDragToMoveImage),
     true);
}  // namespace

void GamePanel::CheckContent(FieldContext& context) const {
    // Outside a tutorial level the finger's entry counts as present whether it is set or not.
    RequiredReferences::Check(context,
                              {{"moneyAmountText", static_cast<bool>(moneyAmountText)},
                               {"cartJoystick", static_cast<bool>(cartJoystick)},
                               {"joystickFront", static_cast<bool>(joystickFront)},
                               {"levelText", static_cast<bool>(levelText)},
                               {"blueScreen", static_cast<bool>(blueScreen)},
                               {"dragToMoveImage", static_cast<bool>(dragToMoveImage)},
                               {"cartForwardMoveTutorialFinger",
                                !isTutorial || static_cast<bool>(cartForwardMoveTutorialFinger)}},
                              "the HUD uses it");
    if (panelType != Panel::Type::Game) {
        FieldContext::Scope scope(context, "panelType");
        context.Error("the HUD is the panel of type Game");
    }
}

// Each subscription here needs its twin in OnDisabled, with the same event, argument types and
// method. Change the two lists together.
void GamePanel::OnEnabled() {
    InputManager::OnJoystickMove.Subscribe(Handler<Vec2>(this, &GamePanel::SetCartJoystickPos));
    EventManager::Get<UpdateMoneyAmountText>()->AddListener(
        Handler<int>(this, &GamePanel::UpdateMoneyText));
    EventManager::Get<CartEntered>()->AddListener(
        Handler<TeamColor>(this, &GamePanel::EnableCartJoystick));
    EventManager::Get<CartExited>()->AddListener(
        Handler<TeamColor, bool>(this, &GamePanel::DisableCartJoystick));
    // The template arguments of Handler pick the overload: CartExited gets the one with team and
    // side, StopGame the one without parameters. StopGame has two handlers, one for the joystick
    // and one for the level label.
    EventManager::Get<StopGame>()->AddListener(Handler<>(this, &GamePanel::DisableCartJoystick));
    EventManager::Get<StopGame>()->AddListener(Handler<>(this, &GamePanel::DisableLevelText));
    EventManager::Get<UnderwaterEntered>()->AddListener(
        Handler<>(this, &GamePanel::EnableBlueScreen));
    EventManager::Get<UnderwaterExited>()->AddListener(
        Handler<>(this, &GamePanel::DisableBlueScreen));
    EventManager::Get<BlueFootBoyEnteredCart>()->AddListener(
        Handler<>(this, &GamePanel::CartJoystickGreen));
    EventManager::Get<BlueFootBoyExitedCart>()->AddListener(
        Handler<>(this, &GamePanel::CartJoystickWhite));
    EventManager::Get<BlueCartStartedMovingForward>()->AddListener(
        Handler<>(this, &GamePanel::DisableCartForwardMoveTutorialFinger));
}

// No handle is kept from OnEnabled; each handler is built again from the same object and method to
// name the one to remove.
void GamePanel::OnDisabled() {
    InputManager::OnJoystickMove.Unsubscribe(Handler<Vec2>(this, &GamePanel::SetCartJoystickPos));
    EventManager::Get<UpdateMoneyAmountText>()->RemoveListener(
        Handler<int>(this, &GamePanel::UpdateMoneyText));
    EventManager::Get<CartEntered>()->RemoveListener(
        Handler<TeamColor>(this, &GamePanel::EnableCartJoystick));
    EventManager::Get<CartExited>()->RemoveListener(
        Handler<TeamColor, bool>(this, &GamePanel::DisableCartJoystick));
    EventManager::Get<StopGame>()->RemoveListener(Handler<>(this, &GamePanel::DisableCartJoystick));
    EventManager::Get<StopGame>()->RemoveListener(Handler<>(this, &GamePanel::DisableLevelText));
    EventManager::Get<UnderwaterEntered>()->RemoveListener(
        Handler<>(this, &GamePanel::EnableBlueScreen));
    EventManager::Get<UnderwaterExited>()->RemoveListener(
        Handler<>(this, &GamePanel::DisableBlueScreen));
    EventManager::Get<BlueFootBoyEnteredCart>()->RemoveListener(
        Handler<>(this, &GamePanel::CartJoystickGreen));
    EventManager::Get<BlueFootBoyExitedCart>()->RemoveListener(
        Handler<>(this, &GamePanel::CartJoystickWhite));
    EventManager::Get<BlueCartStartedMovingForward>()->RemoveListener(
        Handler<>(this, &GamePanel::DisableCartForwardMoveTutorialFinger));
}

void GamePanel::OnFirstRun() {
    // Both the return tween and SetCartJoystickPos measure from this height, so it is read before
    // either has moved the knob.
    if (joystickFront)
        joystickInitialYPos = joystickFront->anchoredPosition().y;
    SetLevelText(TeamColor::None);
    // Fills the money label from the saved state, without waiting for an UpdateMoneyAmountText
    // event.
    if (SaveManager::Instance)
        UpdateMoneyText(SaveManager::Instance->state.currentCurrencyAmount);
}

void GamePanel::OnFrameStep() {
    const bool touched = Input::touchCount() > 0;
    // Touch 0 may be read only when there is a touch. Canceled is a filler that matches neither
    // test below.
    const TouchPhase phase = touched ? Input::GetTouch(0).phase : TouchPhase::Canceled;
    if (Input::GetMouseButtonUp(0) || (touched && phase == TouchPhase::Ended)) {
        // Without this, a second release within the half second would leave two tweens writing the
        // same position.
        if (joystickReturningTween.IsActive())
            joystickReturningTween.Kill();
        if (joystickFront) {
            // The lambdas hold a plain pointer to the knob, so the tween must not outlive it.
            // SetTarget names the knob as its target, and OnDestroyed kills a tween that still
            // runs.
            RectTransform* knob = joystickFront.get();
            joystickReturningTween = Tween::To([knob] { return knob->anchoredPosition(); },
                                               [knob](Vec2 p) { knob->SetAnchoredPosition(p); },
                                               Vec2(0.0f, joystickInitialYPos), 0.5f)
                                         .SetTarget(*knob);
        }
    }
    // The first press anywhere hides the hint; later presses just set it inactive again.
    if (Input::GetMouseButtonDown(0) || (touched && phase == TouchPhase::Began)) {
        if (dragToMoveImage)
            dragToMoveImage->SetActive(false);
    }
}

void GamePanel::OnDestroyed() {
    if (joystickReturningTween.IsActive())
        joystickReturningTween.Kill();
}

// The team is ignored: the text depends only on the saved level counter, and without a SaveManager
// it reads "Level 1".
void GamePanel::SetLevelText(TeamColor) {
    if (!levelText)
        return;
    const int counter = SaveManager::Instance ? SaveManager::Instance->GetLevelCounter() : 1;
    levelText->text = "Level " + std::to_string(counter);
}

void GamePanel::UpdateMoneyText(int amount) {
    if (moneyAmountText)
        moneyAmountText->text = std::to_string(amount);
}

// The event is raised with a team colour, and other teams' carts must not bring up the player's
// joystick.
void GamePanel::EnableCartJoystick(TeamColor color) {
    if (!IsPlayerTeam(color))
        return;
    if (cartJoystick)
        cartJoystick->SetActive(true);
    if (isTutorial && cartForwardMoveTutorialFinger)
        cartForwardMoveTutorialFinger->SetActive(true);
}

// The side of the exit does not matter here; the finger goes together with the joystick it
// explains.
void GamePanel::DisableCartJoystick(TeamColor color, bool) {
    if (!IsPlayerTeam(color))
        return;
    if (cartJoystick)
        cartJoystick->SetActive(false);
    DisableCartForwardMoveTutorialFinger();
}

// Takes no team, because a stopped game ends steering whoever is in the cart.
void GamePanel::DisableCartJoystick() {
    if (cartJoystick)
        cartJoystick->SetActive(false);
}

void GamePanel::DisableCartForwardMoveTutorialFinger() {
    if (isTutorial && cartForwardMoveTutorialFinger)
        cartForwardMoveTutorialFinger->SetActive(false);
}

void GamePanel::DisableLevelText() {
    if (levelText)
        levelText->sceneObject().SetActive(false);
}

void GamePanel::EnableBlueScreen() {
    if (blueScreen)
        blueScreen->SetActive(true);
}

void GamePanel::DisableBlueScreen() {
    if (blueScreen)
        blueScreen->SetActive(false);
}

// Reaches direct children only: an image on the joystick object itself or deeper down keeps its
// colour. The whole colour is replaced, alpha included.
void GamePanel::TintCartJoystick(Color color) {
    if (!cartJoystick)
        return;
    for (SceneObject* child : cartJoystick->children()) {
        if (Image* image = child->GetComponent<Image>())
            image->color = color;
    }
}

void GamePanel::CartJoystickGreen() {
    TintCartJoystick(Color(0.0f, 1.0f, 0.0f, 1.0f));
}

// Sets plain white instead of restoring remembered colours, so the child images are expected to be
// white by design.
void GamePanel::CartJoystickWhite() {
    TintCartJoystick(Color::white());
}

// Input is ignored while the joystick is inactive. The knob stays on its vertical line: an input y
// of 0.5 with a threshold of 115 puts it 57.5 units above rest. Nothing is clamped here, so a
// larger input moves it further.
void GamePanel::SetCartJoystickPos(Vec2 input) {
    if (!cartJoystick || !cartJoystick->activeSelf() || !joystickFront)
        return;
    // A running return tween would overwrite the new position at its next step.
    if (joystickReturningTween.IsActive())
        joystickReturningTween.Kill();
    joystickFront->SetAnchoredPosition(
        {0.0f, joystickInitialYPos + input.y * joystickMovementThreshold});
}

void GamePanel::NextSceneTesting() {
    if (GameManager::Instance)
        GameManager::Instance->NextScene();
    else
        Log::Error("GamePanel: no GameManager in the scene; NextSceneTesting does nothing");
}

void GamePanel::DisableDragToMoveImage() {
    if (dragToMoveImage)
        dragToMoveImage->SetActive(false);
}
