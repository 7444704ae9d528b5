// The autoplayer walks the real Blue miner through the real input path: its finger goes into the
// headless input backend, the floating joystick reads it, the input manager hands the direction to
// the player's walking, and the miner's gatherer picks the rail up by touch. The stage turns the
// camera-aligned follower a quarter turn, so a stick read without it would walk the wrong way.
#include <gtest/gtest.h>

#include "tools/Autoplayer.h"
#include "crew/PlayerMovementControllerOmniDirectional.h"
#include "crew/RailGatherer.h"
#include "input/InputManager.h"
#include "platform/CharacterController.h"
#include "platform/VirtualJoystick.h"
#include "rails/RailFixture.h"

namespace {

class AutoplayerTest : public RailFixture {
protected:
    // The miner at the origin, the joystick and the input manager, then `extra`.
    void Stage(const std::function<void()>& extra = {}) {
        Load([this, extra] {
            SceneObject& input = SceneObject::Create("Input");
            VirtualJoystick& stick = input.AddComponent<VirtualJoystick>();
            input.AddComponent<InputManager>().joystick = &stick;

            SceneObject& follower = SceneObject::Create("PlayerFollower");
            follower.SetEulerAngles({0, 90, 0});
            miner = &SceneObject::Create("Miner");
            miner->SetTag("Player");
            miner->SetPosition({0, 0.9f, 0});
            miner->AddComponent<CharacterController>();
            SceneObject& back = SceneObject::Create("Back", miner);
            gatherer = &miner->AddComponent<RailGatherer>();
            gatherer->teamColor = TeamColor::Blue;
            gatherer->isMainPlayer = true;
            gatherer->railsParent = &back;
            auto& walk = miner->AddComponent<PlayerMovementControllerOmniDirectional>();
            walk.playerFollower = &follower;
            if (extra)
                extra();
        });
        engine.AddService<Autoplayer>(platform.input, Autoplayer::Settings{});
    }

    Autoplayer& player() { return *engine.GetService<Autoplayer>(); }

    // Runs until the miner carries `count` rails; false after `seconds` without.
    bool GatherUntil(int count, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            engine.RunFrames(1);
            if (gatherer->StackSize() >= count)
                return true;
        }
        return false;
    }

    SceneObject* miner = nullptr;
    RailGatherer* gatherer = nullptr;
};

TEST_F(AutoplayerTest, WalksToTheNearestBlueOrGreyRailAndLeavesOtherColoursAlone) {
    Stage();
    Rail& red = SpawnRail(TeamColor::Red, {1.5f, 0.2f, 0});
    Rail& blue = SpawnRail(TeamColor::Blue, {0, 0.2f, 6});
    Rail& far = SpawnRail(TeamColor::Blue, {-6, 0.2f, -1});
    ASSERT_TRUE(GatherUntil(1, 5.0f));
    EXPECT_EQ(gatherer->GatheredRails.back().get(), &blue);
    EXPECT_EQ(player().goal(), Autoplayer::Goal::Gather);
    EXPECT_EQ(red.railState, Rail::RailState::collectable);
    EXPECT_EQ(far.railState, Rail::RailState::collectable);
    // Then on to the next one, through the same finger.
    ASSERT_TRUE(GatherUntil(2, 8.0f));
    EXPECT_EQ(gatherer->GatheredRails.back().get(), &far);
    EXPECT_EQ(red.railState, Rail::RailState::collectable);
    EXPECT_EQ(red.railState, Rail::RailState::collectable);
}

TEST_F(AutoplayerTest, KeepsAwayFromACharacterThatCarriesMore) {
    RailGatherer* rival = nullptr;
    Stage([&] {
        SceneObject& red = SceneObject::Create("RedMiner");
        red.SetTag("AI");
        red.SetPosition({4.5f, 0.9f, 0});
        rival = &red.AddComponent<RailGatherer>();
        rival->teamColor = TeamColor::Red;
    });
    // Five rails on the rival's back: meeting it would cost the miner its stack.
    for (int i = 0; i < 5; ++i) {
        Rail& r = SpawnRail(TeamColor::Red, {20, 0.2f, static_cast<float>(i)});
        ASSERT_TRUE(r.TryGather());
        rival->GatheredRails.emplace_back(&r);
    }
    // The nearest rail lies at the rival's feet; a slightly farther one is free.
    Rail& guarded = SpawnRail(TeamColor::Blue, {4, 0.2f, 0});
    // A scattered rail of another team that has landed: Grey, anyone's.
    Rail& free = SpawnRail(TeamColor::Green, {-5.5f, 0.2f, 0});
    free.teamColor = TeamColor::Grey;
    ASSERT_TRUE(GatherUntil(1, 5.0f));
    EXPECT_EQ(gatherer->GatheredRails.back().get(), &free);
    EXPECT_EQ(guarded.railState, Rail::RailState::collectable);
}

}  // namespace
