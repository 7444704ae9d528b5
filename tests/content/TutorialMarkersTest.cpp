// The tutorial's two markers, played through the real input path by the autoplayer: the push
// finger shows once the player rides and goes when the player's own cart moves (computer carts
// moving from the start never touch it); the cart arrow is on exactly while the player's miner
// walks with a full load, whatever order loads and entries come in.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "AutoplayedLevel.h"
#include "TempDir.h"
#include "cart/Cart.h"
#include "cart/CartMovement.h"
#include "crew/RailGatherer.h"
#include "game/GameManager.h"
#include "game/Team.h"
#include "levels/FirstScene.h"
#include "tools/Autoplayer.h"

namespace {

constexpr int kTutorialLevel = 2;

SceneObject* FindPath(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

struct Run {
    float skill;
    // The load that shows the arrow, as the scene may set it; 0 keeps the scene's.
    int gatherAmount;
    const char* name;
};

class TutorialMarkers : public ::testing::TestWithParam<Run> {
protected:
    ~TutorialMarkers() override { FirstScene::startScene.reset(); }

    void Open(float skill, uint64_t seed) {
        Autoplayer::Settings settings;
        settings.skill = skill;
        settings.seed = seed;
        settings.pressesEndButtons = false;
        ASSERT_TRUE(OpenAutoplayedLevel(engine, registry, data.path(), kTutorialLevel, settings));
        finger = FindPath("LevelSkeleton/Canvas/SafeArea/GamePanel/ForwardFinger");
        arrow = FindPath("CartArrow");
        ASSERT_NE(finger, nullptr);
        ASSERT_NE(arrow, nullptr);
        for (Team* team : FindObjectsOfType<Team>()) {
            if (team->isPlayerTeam())
                blue = team;
        }
        ASSERT_NE(blue, nullptr);
        ASSERT_NE(blue->miner(), nullptr);
        ASSERT_NE(blue->cartMovement(), nullptr);
    }

    // Fast enough that the cart's speed model calls it moving at either crew state.
    bool BlueCartMoving() const {
        const CartMovement& m = *blue->cartMovement();
        return std::fabs(m.currentSpeed()) > m.maxCartSpeed() / 3.0f;
    }

    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    SceneObject* finger = nullptr;
    SceneObject* arrow = nullptr;
    Team* blue = nullptr;
};

// A good player and a weak one, and a load the player never carries (the order in which an
// arrow flipped by each entry stayed on for the whole level).
TEST_P(TutorialMarkers, TheFingerShowsUntilThePlayersCartMovesAndTheArrowFollowsTheLoad) {
    Open(GetParam().skill, 3);
    if (HasFatalFailure())
        return;
    if (GetParam().gatherAmount > 0)
        blue->miner()->tutorialGatherAmount = GetParam().gatherAmount;
    int fingerFrames = 0;
    int fingerFramesWithAComputerCartMoving = 0;
    int arrowFrames = 0;
    bool everLoaded = false;
    const RailGatherer& miner = *blue->miner();
    for (int frame = 0; frame < 60 * 240 && GameManager::Instance->State() == GameState::Play;
         ++frame) {
        const bool fingerBefore = finger->activeSelf();
        const bool blueMovingBefore = BlueCartMoving();
        engine.Step(1.0 / 60.0);
        everLoaded = everLoaded || miner.StackSize() >= miner.tutorialGatherAmount;
        if (fingerBefore && !finger->activeSelf()) {
            // Gone: the player's cart moved, or the player got off (or the race ended).
            const CartMovement& cart = *blue->cartMovement();
            const bool pushed = std::fabs(cart.currentSpeed()) > cart.maxCartSpeedHalved() / 3.0f;
            EXPECT_TRUE(pushed || !cart.isMinerAboard() ||
                        GameManager::Instance->State() != GameState::Play)
                << "the finger went while the player's cart stood, frame " << frame;
        }
        if (finger->activeSelf()) {
            ++fingerFrames;
            EXPECT_FALSE(fingerBefore && blueMovingBefore && BlueCartMoving())
                << "the finger stays while the player's cart moves, frame " << frame;
            for (CartMovement* cart : FindObjectsOfType<CartMovement>()) {
                if (cart != blue->cartMovement() &&
                    std::fabs(cart->currentSpeed()) > cart->maxCartSpeedHalved() / 3.0f) {
                    ++fingerFramesWithAComputerCartMoving;
                    break;
                }
            }
        }
        if (arrow->activeSelf()) {
            ++arrowFrames;
            EXPECT_TRUE(everLoaded) << "the arrow came before a full load, frame " << frame;
            EXPECT_FALSE(miner.inCart()) << "the arrow stays on aboard, frame " << frame;
        }
    }
    EXPECT_NE(GameManager::Instance->State(), GameState::Play) << "the tutorial did not end";
    EXPECT_GT(fingerFrames, 0) << "the push finger never showed";
    EXPECT_GT(fingerFramesWithAComputerCartMoving, 0)
        << "computer carts moving should leave the finger alone";
    EXPECT_EQ(arrowFrames > 0, everLoaded) << "the arrow shows exactly when a load was full";
}

void PrintTo(const Run& run, std::ostream* out) {
    *out << run.name;
}

std::string RunName(const ::testing::TestParamInfo<Run>& run) {
    return run.param.name;
}

INSTANTIATE_TEST_SUITE_P(Players, TutorialMarkers,
                         ::testing::Values(Run{1.0f, 0, "Skilled"}, Run{0.1f, 0, "Beginner"},
                                           Run{1.0f, 60, "NeverAFullLoad"}),
                         RunName);

}  // namespace
