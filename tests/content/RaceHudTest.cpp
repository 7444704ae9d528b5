// The race on the HUD and over the field, played by the autoplayer through the real input path
// in Race1: the progress strip's markers move with the carts along their whole tracks and the
// leader's marker is picked out; a gather pops a floating "+1" over the player's miner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "AutoplayedLevel.h"
#include "ShippedContent.h"
#include "TempDir.h"
#include "feedback/FloatingTextSpawner.h"
#include "feedback/PopUp3DText.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "platform/Rendering.h"
#include "tools/Autoplayer.h"
#include "ui/RaceProgressStrip.h"

namespace {

constexpr int kRace1 = 3;
constexpr TeamColor kTeams[] = {TeamColor::Red, TeamColor::Blue, TeamColor::Green};

class RaceHud : public ::testing::Test {
protected:
    ~RaceHud() override { FirstScene::startScene.reset(); }

    void Open() {
        Autoplayer::Settings settings;
        settings.pressesEndButtons = false;
        ASSERT_TRUE(OpenAutoplayedLevel(engine, registry, data.path(), kRace1, settings));
        const auto strips = FindObjectsOfType<RaceProgressStrip>();
        ASSERT_EQ(strips.size(), 1u);
        strip = strips.front();
    }

    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    RaceProgressStrip* strip = nullptr;
};

TEST_F(RaceHud, TheStripFollowsEveryCartToTheFinishAndMarksTheLeader) {
    Open();
    if (HasFatalFailure())
        return;
    float most[3] = {0, 0, 0};
    int leaderChecks = 0;
    for (int frame = 0; frame < 60 * 180 && GameManager::Instance->State() == GameState::Play;
         ++frame) {
        engine.Step(1.0 / 60.0);
        float best = -1.0f;
        for (int t = 0; t < 3; ++t) {
            const float p = strip->progressOf(kTeams[t]);
            ASSERT_GE(p, 0.0f);
            ASSERT_LE(p, 1.0f);
            // The marker stands where the team is.
            EXPECT_FLOAT_EQ(strip->markerPosition(kTeams[t]), p);
            most[t] = std::max(most[t], p);
            best = std::max(best, p);
        }
        // The leader is the furthest cart, give or take the margin that keeps it from flickering.
        EXPECT_GE(strip->progressOf(strip->leader()) + strip->leadMargin, best) << frame;
        for (const RaceProgressStrip::Marker& m : strip->markers) {
            const bool leads = m.team == strip->leader();
            ASSERT_TRUE(m.leaderMark);
            EXPECT_EQ(m.leaderMark->activeSelf(), leads) << frame;
            EXPECT_FLOAT_EQ(m.marker->sceneObject().localScale().x, leads ? strip->leaderScale : 1.0f);
        }
        ++leaderChecks;
    }
    ASSERT_NE(GameManager::Instance->State(), GameState::Play) << "the race did not end";
    EXPECT_GT(leaderChecks, 60 * 30);
    // The winner's marker reached the finish; the others came a good part of the way.
    EXPECT_FLOAT_EQ(strip->progressOf(TeamColor::Blue), 1.0f);
    EXPECT_EQ(strip->leader(), TeamColor::Blue);
    for (int t = 0; t < 3; ++t)
        EXPECT_GT(most[t], 0.3f) << static_cast<int>(kTeams[t]);
}

TEST_F(RaceHud, AGatherPopsAFloatingLabelOverThePlayersMiner) {
    Open();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(FloatingTextSpawner::Instance);
    bool seen = false;
    for (int frame = 0; frame < 60 * 30 && !seen; ++frame) {
        engine.Step(1.0 / 60.0);
        for (const TextLabel3D* label : TextLabel3D::active())
            seen = seen || (label->text == "+1" && label->GetComponent<PopUp3DText>() != nullptr);
    }
    EXPECT_TRUE(seen) << "no \"+1\" over a gather in the first 30 s";
    EXPECT_GT(FloatingTextSpawner::Instance->shownCount(), 0);
    EXPECT_EQ(FloatingTextSpawner::Instance->skippedCount(), 0);
}

}  // namespace

namespace {

class StripInAScene : public ShippedContent {};

// The cart yard level races the Blue team alone: the strip shows its lane only.
TEST_F(StripInAScene, ALevelWithoutATeamHidesThatTeamsLane) {
    LoadScene("Level1");
    engine.RunFrames(2);
    const auto strips = FindObjectsOfType<RaceProgressStrip>();
    ASSERT_EQ(strips.size(), 1u);
    for (const RaceProgressStrip::Marker& m : strips.front()->markers) {
        const bool blue = m.team == TeamColor::Blue;
        EXPECT_EQ(m.marker->sceneObject().activeInHierarchy(), blue) << static_cast<int>(m.team);
    }
    EXPECT_EQ(strips.front()->leader(), TeamColor::Blue);
}

}  // namespace
