// The play's framing at the shapes phones come in. The solver keeps any set of points inside its
// frame at 9:16 and 9:21; a whole race of Race1, played by the autoplayer through the real input
// path at 1080 x 2340 with a notch and at 1080 x 1920, keeps the miner and its nearby cart in the
// safe area while gathering, the cart above the thumb's zone while riding, and moves the camera
// without a jump from frame to frame, transitions included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedGame.h"
#include "TempDir.h"
#include "camera/PlayFraming.h"
#include "cart/Cart.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "levels/FirstScene.h"
#include "tools/Autoplayer.h"
#include "ui/CartEdgeMarker.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Where the picture on screen shows a point: pixels from the bottom-left, z its depth.
Vec3 OnScreen(const CameraBrain& brain, Vec3 world) {
    const SceneObject& eye = brain.sceneObject();
    const Vec3 local = Quat::Inverse(eye.rotation()) * (world - eye.position());
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float tanV = std::tan(brain.currentFieldOfView() * 0.5f * MathF::Deg2Rad);
    return {(local.x / (local.z * tanV * w / h) * 0.5f + 0.5f) * w,
            (local.y / (local.z * tanV) * 0.5f + 0.5f) * h, local.z};
}

bool Inside(Vec3 p, const Rect& r) {
    return p.z > 0 && p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

struct SolveCase {
    const char* name;
    float aspect;
    PlayFraming::Frame frame;
    float pitch, yaw;
    std::vector<Vec3> points;
};

TEST(PlayFramingSolve, EveryPointLandsInsideTheFrameAndTheFitIsTight) {
    const std::vector<SolveCase> cases = {
        {"9:16 a miner and its cart",
         9.0f / 16.0f,
         {-0.84f, 0.84f, -0.7f, 0.44f},
         50,
         0,
         {{0, 2, 0}, {-2.5f, 0, -2.5f}, {2.5f, 0, 2.5f}, {6, 0, 4}}},
        {"9:21 the same, turned",
         9.0f / 21.0f,
         {-0.84f, 0.84f, -0.7f, 0.44f},
         50,
         90,
         {{0, 2, 0}, {-2.5f, 0, -2.5f}, {2.5f, 0, 2.5f}, {6, 0, 4}}},
        {"9:21 a wide row across the view",
         9.0f / 21.0f,
         {-0.84f, 0.84f, -0.2f, 0.44f},
         40,
         0,
         {{-12, 0, 0}, {12, 0, 0}, {0, 0, 3}}},
        {"9:16 a long run ahead",
         9.0f / 16.0f,
         {-0.84f, 0.84f, -0.2f, 0.44f},
         56,
         -30,
         {{0, 0, 0}, {5, 0, 30}, {-3, 1, 15}}},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat rotation = Quat::Euler(c.pitch, c.yaw, 0);
        const float fov = 50.0f;
        const Vec3 eye = PlayFraming::Solve(c.points.data(), static_cast<int>(c.points.size()),
                                            rotation, fov, c.aspect, c.frame, 1.0f, 500.0f);
        const float tanV = std::tan(fov * 0.5f * MathF::Deg2Rad);
        float slack = 1e30f;
        for (const Vec3& p : c.points) {
            const Vec3 local = Quat::Inverse(rotation) * (p - eye);
            ASSERT_GT(local.z, 0.0f);
            const float x = local.x / (local.z * tanV * c.aspect);
            const float y = local.y / (local.z * tanV);
            EXPECT_GE(x, c.frame.left - 1e-3f);
            EXPECT_LE(x, c.frame.right + 1e-3f);
            EXPECT_GE(y, c.frame.bottom - 1e-3f);
            EXPECT_LE(y, c.frame.top + 1e-3f);
            slack = std::min(
                {slack, x - c.frame.left, c.frame.right - x, y - c.frame.bottom, c.frame.top - y});
        }
        EXPECT_LT(slack, 1e-2f) << "a point touches the frame: the camera is as near as it can be";
    }
}

struct PhoneScreen {
    const char* name;
    int width, height;
    bool notch;
};

class RaceFraming : public ::testing::TestWithParam<PhoneScreen> {
protected:
    ~RaceFraming() override {
        FirstScene::startScene.reset();
        Screen::ResetToDefaults();
    }

    // Race1 under `script` at the parameter's screen, with the autoplayer when asked.
    void Open(const std::string& script, bool autoplay) {
        platform.emplace(InstallScriptedGame(engine, registry, data.path(), "", kFrame));
        const PhoneScreen s = GetParam();
        Screen::SetSize(s.width, s.height);
        Screen::SetDpi(Screen::PhoneDpi(s.width, s.height));
        if (s.notch)
            Screen::SetSafeAreaInsets(*Screen::PhoneInsets("notch", s.width));
        // Script positions are fractions of the screen set above.
        std::string why;
        const std::optional<InputScript> parsed = InputScript::Parse(script, &why);
        ASSERT_TRUE(parsed) << why;
        parsed->Feed(platform->input, kFrame,
                     {static_cast<float>(s.width), static_cast<float>(s.height)});
        if (autoplay) {
            Autoplayer::Settings settings;
            settings.pressesEndButtons = false;
            engine.AddService<Autoplayer>(platform->input, settings);
        }
        FirstScene::startScene = engine.BuildIndexOf("Race1");
        engine.LoadScene(0);
        while (!GameManager::Instance && engine.frameCount() < 60)
            engine.Step(kFrame);
        ASSERT_TRUE(GameManager::Instance);
        for (Team* t : FindObjectsOfType<Team>()) {
            if (t->isPlayerTeam())
                team = t;
        }
        ASSERT_NE(team, nullptr);
        brain = FindObjectOfType<CameraBrain>();
        ASSERT_NE(brain, nullptr);
    }

    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    std::optional<HeadlessPlatform> platform;
    Team* team = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_P(RaceFraming, TheMinerTheCartAndTheRideStayInViewAndTheCameraNeverJumps) {
    Open("", true);
    const Rect safe = Screen::safeArea();
    const PlayFraming* framing = nullptr;
    for (PlayFraming* f : FindObjectsOfType<PlayFraming>()) {
        if (f->sceneObject().name() == "DefaultCam")
            framing = f;
    }
    ASSERT_NE(framing, nullptr);
    int gathering = 0, riding = 0, blending = 0, frames = 0;
    float biggestStep = 0.0f, biggestTurn = 0.0f;
    Vec3 lastPosition = brain->sceneObject().position();
    Quat lastRotation = brain->sceneObject().rotation();
    // Thumb's zone: the lower part of the safe area the push slider and the joystick take.
    const float thumbTop = safe.y + 0.35f * safe.height;
    // Frames since the miner last got in or out, came near its cart or left it, or a blend
    // ended: the framing glides to such a change in about half a second, and the picture is
    // judged once it has.
    int settled = 0;
    bool wasInCart = false, wasNear = false;
    while (GameManager::Instance->State() == GameState::Play && frames < 60 * 200) {
        engine.Step(kFrame);
        ++frames;
        const RailGatherer& miner = *team->miner();
        const Vec3 minerAt = miner.sceneObject().position();
        const Vec3 cartAt = team->cart()->sceneObject().position();
        const bool cartNear = Vec3::Distance(minerAt, cartAt) <= framing->cartSpan;
        settled = miner.inCart() != wasInCart || cartNear != wasNear || brain->isBlending()
                      ? 0
                      : settled + 1;
        wasInCart = miner.inCart();
        wasNear = cartNear;
        const float step = Vec3::Distance(brain->sceneObject().position(), lastPosition);
        const float turn = Quat::Angle(brain->sceneObject().rotation(), lastRotation);
        lastPosition = brain->sceneObject().position();
        lastRotation = brain->sceneObject().rotation();
        if (frames > 2) {
            biggestStep = std::max(biggestStep, step);
            biggestTurn = std::max(biggestTurn, turn);
        }
        if (brain->isBlending())
            ++blending;
        if (settled < 45)
            continue;
        if (!miner.inCart()) {
            ++gathering;
            EXPECT_TRUE(Inside(OnScreen(*brain, minerAt), safe)) << "frame " << frames;
            if (Vec3::Distance(minerAt, cartAt) < framing->cartSpan * 0.75f) {
                EXPECT_TRUE(Inside(OnScreen(*brain, cartAt), safe)) << "frame " << frames;
            }
        } else {
            ++riding;
            const Vec3 cart = OnScreen(*brain, cartAt);
            EXPECT_TRUE(Inside(cart, safe)) << "frame " << frames;
            EXPECT_GT(cart.y, thumbTop) << "frame " << frames << ": the cart under the thumb";
        }
    }
    EXPECT_NE(GameManager::Instance->State(), GameState::Play) << "the race ended";
    EXPECT_GT(gathering, 300);
    EXPECT_GT(riding, 300);
    EXPECT_GT(blending, 60) << "the race went through transitions";
    // At 60 frames a second: a cart rolls well under half a metre a frame, a blend of 1.2 s
    // between the rigs well under a metre.
    EXPECT_LT(biggestStep, 1.0f);
    EXPECT_LT(biggestTurn, 4.0f);
    std::printf(
        "framing: %d frames judged gathering, %d riding, %d blending; largest step %.3f m, "
        "largest turn %.2f degrees\n",
        gathering, riding, blending, biggestStep, biggestTurn);
}

TEST_P(RaceFraming, AMinerFarFromItsCartSeesAMarkerAtTheEdgePointingToIt) {
    // The start tapped, then a long drag down and right: the miner walks away from its cart.
    Open("0.5s tap 0.5 0.5\n1s drag 0.5 0.3 0.8 0.1 9s\n", false);
    const CartEdgeMarker* marker = FindObjectOfType<CartEdgeMarker>();
    ASSERT_NE(marker, nullptr);
    int shown = 0, offScreen = 0;
    for (int frame = 0; frame < 60 * 11 && GameManager::Instance->State() == GameState::Play;
         ++frame) {
        engine.Step(kFrame);
        const Rect safe = Screen::safeArea();
        const Vec3 cart = OnScreen(*brain, team->cart()->sceneObject().position());
        // Well inside: past the marker's own margin and a frame's movement.
        const Rect inner =
            Rect::MinMax(safe.x + 150, safe.y + 150, safe.xMax() - 150, safe.yMax() - 150);
        const bool visible = Inside(cart, safe);
        offScreen += visible ? 0 : 1;
        shown += marker->showing() ? 1 : 0;
        if (!visible && !team->miner()->inCart() && cart.z > 0) {
            EXPECT_TRUE(marker->showing()) << "frame " << frame;
            const Vec2 toward = Vec2(cart.x, cart.y) - safe.center();
            const float cosine =
                Vec2::Dot(marker->pointing(), toward * (1.0f / toward.magnitude()));
            EXPECT_GT(cosine, 0.95f) << "frame " << frame;
            const SceneObject* arrow = marker->marker.get();
            ASSERT_NE(arrow, nullptr);
            const Vec3 at = arrow->position();
            EXPECT_TRUE(Inside({at.x, at.y, 1}, safe)) << "the marker stays in the safe area";
        }
        if (Inside(cart, inner)) {
            EXPECT_FALSE(marker->showing()) << "frame " << frame;
        }
    }
    EXPECT_GT(offScreen, 30) << "the walk took the cart out of the picture";
    EXPECT_GT(shown, 30);
}

INSTANTIATE_TEST_SUITE_P(Phones, RaceFraming,
                         ::testing::Values(PhoneScreen{"Notch1080x2340", 1080, 2340, true},
                                           PhoneScreen{"Plain1080x1920", 1080, 1920, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

TEST_P(RaceFraming, ANewPhasesHeadingTurnsTheViewAndKeepsTheMinerInIt) {
    Open("0.5s tap 0.5 0.5\n", false);
    engine.RunFrames(60, kFrame);
    // What the track raises when the player's cart enters a phase turned a quarter.
    vexoEventSystem::EventManager::Get<SetCameraDegrees>()->Execute(90.0f);
    float biggestTurn = 0.0f;
    Quat last = brain->sceneObject().rotation();
    for (int frame = 0; frame < 90; ++frame) {
        engine.Step(kFrame);
        biggestTurn = std::max(biggestTurn, Quat::Angle(brain->sceneObject().rotation(), last));
        last = brain->sceneObject().rotation();
    }
    EXPECT_NEAR(brain->sceneObject().eulerAngles().y, 90.0f, 0.5f);
    EXPECT_LT(biggestTurn, 6.0f) << "the view turns over the follower's half second";
    EXPECT_TRUE(Inside(OnScreen(*brain, team->miner()->sceneObject().position()),
                       Screen::safeArea()));
}

}  // namespace
