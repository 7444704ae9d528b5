/*
 * Each late frame step projects the player's cart through the main camera, then either hides the
 * marker or puts it on the inset border of the safe area, turned toward the cart. OnFirstRun finds
 * the team once; OnLateFrameStep works the placement out afresh from that reference. Positions are
 * in screen pixels, so the designer distances are multiplied by the canvas scale before they are
 * compared or subtracted.
 */
#include "ui/CartEdgeMarker.h"

#include <algorithm>
#include <cmath>

#include "cart/Cart.h"
#include "crew/RailGatherer.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "platform/VirtualCamera.h"

// If several teams pass the test, the last one found is kept. With none, _team stays empty and
// each late step hides the marker.
void CartEdgeMarker::OnFirstRun() {
    for (Team* team : FindObjectsOfType<Team>()) {
        if (team->isPlayerTeam())
            _team = team;
    }
    Show(false);
}

void CartEdgeMarker::Show(bool show) {
    _showing = show;
    // The activeSelf test avoids setting a state the object already has.
    if (SceneObject* object = marker.get(); object != nullptr && object->activeSelf() != show)
        object->SetActive(show);
}

void CartEdgeMarker::OnLateFrameStep() {
    const Team* team = _team.get();
    const Cart* cart = team != nullptr ? team->cart() : nullptr;
    const RailGatherer* miner = team != nullptr ? team->miner() : nullptr;
    const Camera* camera = Camera::main();
    SceneObject* object = marker.get();
    const bool playing = GameManager::Instance && GameManager::Instance->State() == GameState::Play;
    // The null tests come first because inCart() is called through the miner pointer.
    if (cart == nullptr || miner == nullptr || miner->inCart() || camera == nullptr ||
        object == nullptr || !playing) {
        Show(false);
        return;
    }
    // The picture's lens: a brain's blended field of view when the camera has one.
    float fieldOfView = camera->fieldOfView;
    if (const auto* brain = camera->GetComponent<CameraBrain>())
        fieldOfView = brain->currentFieldOfView();
    const SceneObject& eye = camera->sceneObject();
    // The inverse rotation turns the world offset into the camera's own axes, so the sign of z
    // tells in front from behind.
    const Vec3 local =
        Quat::Inverse(eye.rotation()) * (cart->sceneObject().position() - eye.position());
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    const float tanV = std::tan(fieldOfView * 0.5f * MathF::Deg2Rad);
    // The horizontal tangent follows from the aspect ratio: on a 1000 by 2000 screen it is half
    // the vertical one.
    const float tanH = tanV * width / height;
    const Rect safe = Screen::safeArea();
    const Vec2 centre = safe.center();
    const Canvas* canvas = object->GetComponentInParent<Canvas>();
    const float scale = canvas != nullptr ? canvas->scale() : 1.0f;

    // Where the cart is on the screen, in pixels; behind the camera, the direction it lies in.
    Vec2 direction;
    bool onScreen = false;
    // The small positive limit keeps the divisions by depth below away from zero.
    if (local.z > 0.01f) {
        // Dividing by depth and tangent gives -1 to 1 across the view, which is then mapped to
        // pixels: 0.5 on a screen 1000 wide becomes (0.25 + 0.5) * 1000 = 750.
        const Vec2 at{(local.x / (local.z * tanH) * 0.5f + 0.5f) * width,
                      (local.y / (local.z * tanV) * 0.5f + 0.5f) * height};
        const float margin = onScreenMargin * scale;
        onScreen = at.x >= safe.x + margin && at.x <= safe.xMax() - margin &&
                   at.y >= safe.y + margin && at.y <= safe.yMax() - margin;
        direction = at - centre;
    } else {
        direction = {local.x, local.y};
    }
    // A direction of almost no length, such as a cart straight behind the camera, cannot be
    // normalised below.
    if (onScreen || direction.magnitude() < 1e-4f) {
        Show(false);
        return;
    }
    direction = direction * (1.0f / direction.magnitude());
    // The point where a ray from the safe area's centre leaves it, inset.
    const float inset = edgeInset * scale;
    // The floor of 1 keeps the half sizes positive when the inset is larger than half the safe
    // area.
    const float halfW = std::max(1.0f, safe.width * 0.5f - inset);
    const float halfH = std::max(1.0f, safe.height * 0.5f - inset);
    // A direction parallel to a pair of sides never meets them; the huge value lets the other axis
    // win the minimum.
    const float tx = std::fabs(direction.x) > 1e-6f ? halfW / std::fabs(direction.x) : 1e30f;
    const float ty = std::fabs(direction.y) > 1e-6f ? halfH / std::fabs(direction.y) : 1e30f;
    // The nearer side is the one the ray meets first. With halfW 400, halfH 800 and direction
    // (0.8, 0.6), tx is 500 and ty about 1333, so the marker sits at (400, 300) from the centre.
    const float t = std::min(tx, ty);
    _pointing = direction;
    Show(true);
    object->SetPosition({centre.x + direction.x * t, centre.y + direction.y * t, 0.0f});
    // atan2 counts from the x axis while the unturned marker points up, hence the 90 degrees: up
    // gives 0, right gives -90.
    const float angle = std::atan2(direction.y, direction.x) * MathF::Rad2Deg - 90.0f;
    object->SetLocalEulerAngles({0.0f, 0.0f, angle});
}
