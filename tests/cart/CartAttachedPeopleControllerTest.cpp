// The crew of the shipped cart with the shipped miner and foot boy: riders count once their jump
// has landed, the crew state follows who rides, the handle pumps while the miner is aboard, the
// playback speeds follow the cart, a throw ends by its timer or its animation, the player's
// entry zones hide while someone rides, and a computer cart leaves its zones alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ShippedContent.h"
#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "crew/AnimationsHandler.h"
#include "crew/RailGatherer.h"
#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "game/GameDataManager.h"
#include "platform/Animation.h"

namespace {

using State = CartAttachedPeopleController::CartPeopleState;
using vexoEventSystem::EventManager;

constexpr float kEnterCartDuration = 0.5f;

class CrewTest : public ShippedContent {
protected:
    void Place(bool isAI = false) {
        Stage([&] {
            SceneObject& tuning = SceneObject::Create("Tuning");
            GameDataManager& data = tuning.AddComponent<GameDataManager>();
            const nlohmann::ordered_json values = {{"enterCartDuration", kEnterCartDuration}};
            FieldContext quiet;
            FieldsOf<GameDataManager>().Read(&data, FieldNode(values), quiet);

            SceneObject& cartObject = Spawn("prefabs/cart/cart.json", Vec3(0, 0, 5));
            crew = cartObject.GetComponent<CartAttachedPeopleController>();
            crew->isAI = isAI;
            miner = &Character("prefabs/crew/miner.json", false);
            footBoy = &Character("prefabs/crew/footboy.json", true);
        });
        ASSERT_NE(crew, nullptr);
    }
    RailGatherer& Character(const char* prefab, bool isFootBoy) {
        SceneObject& o = Spawn(prefab, Vec3(isFootBoy ? 2.0f : -2.0f, 0, 0));
        RailGatherer& gatherer = o.AddComponent<RailGatherer>();
        gatherer.teamColor = TeamColor::Blue;
        gatherer.isFootBoy = isFootBoy;
        return gatherer;
    }
    static Animator& AnimatorOf(RailGatherer& rider) {
        return *rider.GetComponentInChildren<AnimationsHandler>()->animator();
    }
    std::string HandleState() const {
        const AnimatorStateInfo info = crew->handleAnimator()->GetCurrentAnimatorStateInfo(0);
        return info.name ? *info.name : "";
    }
    bool ZonesActive() const {
        return crew->entryPointLeft->activeSelf() && crew->entryPointRight->activeSelf();
    }
    bool ZonesHidden() const {
        return !crew->entryPointLeft->activeSelf() && !crew->entryPointRight->activeSelf();
    }

    CartAttachedPeopleController* crew = nullptr;
    RailGatherer* miner = nullptr;
    RailGatherer* footBoy = nullptr;
};

TEST_F(CrewTest, RidersCountOnceTheirJumpLandedInEitherOrder) {
    for (bool minerFirst : {true, false}) {
        SCOPED_TRACE(minerFirst ? "miner first" : "foot boy first");
        Place();
        EXPECT_EQ(crew->cartPeopleState, State::NoneAttached);
        EXPECT_TRUE(ZonesActive());
        RailGatherer* first = minerFirst ? miner : footBoy;
        RailGatherer* second = minerFirst ? footBoy : miner;
        auto attach = [&](RailGatherer* rider) {
            if (rider == miner)
                crew->AttachMiner(*rider);
            else
                crew->AttachFootBoy(*rider);
        };
        attach(first);
        Seconds(kEnterCartDuration - 0.1f);  // still jumping
        EXPECT_EQ(crew->cartPeopleState, State::NoneAttached);
        EXPECT_EQ(crew->GetMiner(), nullptr);
        Seconds(0.2f);
        EXPECT_EQ(crew->cartPeopleState, State::JustMinerAttachedAndPushing);
        attach(second);
        Seconds(kEnterCartDuration + 0.1f);
        EXPECT_EQ(crew->cartPeopleState, State::BothAttachedAndPushing);
        EXPECT_TRUE(crew->IsCartFullSpeed());
        EXPECT_EQ(crew->GetMiner(), miner);
        EXPECT_EQ(crew->GetFootBoy(), footBoy);
        // The miner pumps the handle, both push, and the zones are hidden while anyone rides.
        EXPECT_EQ(HandleState(), "UpAndDown");
        for (RailGatherer* rider : {miner, footBoy}) {
            const AnimatorStateInfo info = AnimatorOf(*rider).GetCurrentAnimatorStateInfo(0);
            EXPECT_EQ(info.name ? *info.name : "", "CartPush");
        }
        EXPECT_TRUE(ZonesHidden());
    }
}

TEST_F(CrewTest, TheMinerLeavingEndsTheCrewAndTheFootBoyLeavingChangesNothing) {
    Place();
    crew->AttachMiner(*miner);
    crew->AttachFootBoy(*footBoy);
    Seconds(kEnterCartDuration + 0.1f);
    crew->SetAnimationsSpeed(0.3f);
    crew->DetachMiner();
    EXPECT_EQ(crew->cartPeopleState, State::NoneAttached);  // the foot boy is still aboard
    EXPECT_EQ(crew->GetMiner(), nullptr);
    EXPECT_FLOAT_EQ(AnimatorOf(*miner).speed, 1.0f);
    EXPECT_TRUE(ZonesActive());
    Seconds(0.1f);
    EXPECT_EQ(HandleState(), "Rest");
    crew->DetachFootBoy();
    EXPECT_EQ(crew->cartPeopleState, State::NoneAttached);
    EXPECT_FLOAT_EQ(AnimatorOf(*footBoy).speed, 1.0f);
    // Leaving an empty seat does nothing.
    crew->cartPeopleState = State::JustMinerAttachedAndPushing;
    crew->DetachMiner();
    crew->DetachFootBoy();
    EXPECT_EQ(crew->cartPeopleState, State::JustMinerAttachedAndPushing);
}

TEST_F(CrewTest, AWinDropsEveryRider) {
    Place();
    crew->AttachMiner(*miner);
    crew->AttachFootBoy(*footBoy);
    Seconds(kEnterCartDuration + 0.1f);
    EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Red);
    EXPECT_EQ(crew->GetMiner(), nullptr);
    EXPECT_EQ(crew->GetFootBoy(), nullptr);
    EXPECT_EQ(crew->cartPeopleState, State::NoneAttached);
}

TEST_F(CrewTest, PlaybackSpeedsFollowTheCartByCrewState) {
    struct Case {
        const char* name;
        bool footBoyAboard;
        bool throwing;
        float handle, miner, footBoy;
    };
    const Case cases[] = {
        {"both pushing", true, false, 0.4f, 0.4f, 0.4f},
        {"setting a rail", true, true, 0.4f, 0.4f, 1.0f},
        {"miner alone", false, false, 0.4f, 0.4f, 0.7f},  // the foot boy is not touched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place();
        crew->railThrowAnimationTime = 5.0f;
        AnimatorOf(*footBoy).speed = 0.7f;
        crew->AttachMiner(*miner);
        if (c.footBoyAboard)
            crew->AttachFootBoy(*footBoy);
        Seconds(kEnterCartDuration + 0.1f);
        if (c.throwing)
            crew->SetRailAnimations();
        crew->SetAnimationsSpeed(0.4f);
        EXPECT_FLOAT_EQ(crew->handleAnimator()->speed, c.handle);
        EXPECT_FLOAT_EQ(AnimatorOf(*miner).speed, c.miner);
        EXPECT_FLOAT_EQ(AnimatorOf(*footBoy).speed, c.footBoy);
        // Back to pushing: every rider and the handle at normal speed, the state kept.
        const State before = crew->cartPeopleState;
        crew->JustPush();
        EXPECT_FLOAT_EQ(crew->handleAnimator()->speed, 1.0f);
        EXPECT_FLOAT_EQ(AnimatorOf(*miner).speed, 1.0f);
        EXPECT_EQ(crew->cartPeopleState, before);
    }
    // Nobody aboard: nothing is touched.
    Place();
    crew->handleAnimator()->speed = 0.9f;
    crew->SetAnimationsSpeed(0.2f);
    EXPECT_FLOAT_EQ(crew->handleAnimator()->speed, 0.9f);
}

TEST_F(CrewTest, AThrowEndsByItsTimerOrByTheEndOfItsAnimation) {
    Place();
    // The timer alone: no foot boy aboard, so no animation ends it.
    crew->railThrowAnimationTime = 0.8f;
    crew->cartPeopleState = State::BothAttachedAndPushing;
    crew->SetRailAnimations();
    EXPECT_EQ(crew->cartPeopleState, State::SettingRail);
    Seconds(0.7f);
    EXPECT_EQ(crew->cartPeopleState, State::SettingRail);
    Seconds(0.15f);
    EXPECT_EQ(crew->cartPeopleState, State::BothAttachedAndPushing);
    // The foot boy's throw (0.5 s) ends first when the timer is longer. Aboard, the riders are
    // the cart's children, as their jump in leaves them.
    footBoy->sceneObject().SetParent(&crew->sceneObject());
    crew->AttachMiner(*miner);
    crew->AttachFootBoy(*footBoy);
    Seconds(kEnterCartDuration + 0.1f);
    crew->railThrowAnimationTime = 3.0f;
    crew->SetRailAnimations();
    Seconds(0.4f);
    EXPECT_EQ(crew->cartPeopleState, State::SettingRail);
    Seconds(0.2f);
    EXPECT_EQ(crew->cartPeopleState, State::BothAttachedAndPushing);
    // Outside a throw the animation's end changes nothing.
    crew->cartPeopleState = State::JustMinerAttachedAndPushing;
    crew->RailAnimationFinished();
    EXPECT_EQ(crew->cartPeopleState, State::JustMinerAttachedAndPushing);
}

TEST_F(CrewTest, AComputerCartLeavesItsZonesAndExitAreaAlone) {
    Place(true);
    const bool left = crew->entryPointLeft->activeSelf();
    const Vec3 exit = crew->exitArea->position();
    crew->entryPointLeft->SetActive(!left);
    crew->AttachMiner(*miner);
    Seconds(kEnterCartDuration + 0.1f);
    crew->DetachMiner();
    Seconds(0.1f);
    EXPECT_EQ(crew->entryPointLeft->activeSelf(), !left);
    EXPECT_EQ(crew->exitArea->position(), exit);
}

}  // namespace
