// The shipped rails demo run headless: rails drop onto their spots and lie still, a long run of
// gathering, scattering and laying rails leaves the pools as they were and every spot refilled,
// and the developer key opens phase 2 through the input a player's keyboard gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailSpawner.h"

namespace {

// Loads the RailsDemo scene from the content folder into a headless engine and judges it through
// its spawners. Time passes only when a test runs frames, so the tests take turns acting, letting
// frames pass and looking again. Rails are reached from the spot that holds them, and the pools'
// copy counts, taken before and after, show whether a test made them grow. The scene is built anew
// for each test, so none depends on what another left behind.
constexpr Pools::Types kRailPools[] = {Pools::Types::RailBlue, Pools::Types::RailRed,
                                       Pools::Types::RailGreen};

class RailsDemo : public ::testing::Test {
protected:
    // A constructor cannot return early, so the checks in here are EXPECTs; GoogleTest's ASSERTs
    // work only in functions that return void.
    RailsDemo() : platform(InstallHeadlessPlatform(engine)) {
        // The registry gets the game's own types before InstallContent is handed it.
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        InstallMemoryPrefsStore(engine);
        const std::string dir = (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string();
        ContentLibrary& content = InstallContent(engine, dir, registry);
        EXPECT_TRUE(content.errors().empty());
        // Stays -1 unless a scene's name matches. The loop keeps the old value on every other
        // scene, so the match survives to the end.
        int index = -1;
        for (size_t i = 0; i < content.scenes().size(); ++i)
            index = content.scenes()[i].name == "RailsDemo" ? static_cast<int>(i) : index;
        EXPECT_GE(index, 0) << "no scene named RailsDemo in the build list";
        engine.LoadScene(index);
        engine.RunFrames(1);
    }

    // Turns seconds into whole frames at 60 a second, 0.5 s being 30 frames. Adding 0.5 before the
    // cast rounds to the nearest frame, so a product that lands a hair below a whole number does
    // not lose one.
    void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    std::vector<RailSpawner*> Spots(int phase) {
        std::vector<RailSpawner*> out;
        for (RailSpawner* s : FindObjectsOfType<RailSpawner>())
            if (s->phaseNo == phase)
                out.push_back(s);
        return out;
    }
    // Null while the spot holds nothing, so callers that need a rail check the result first.
    static Rail* RailOn(const RailSpawner& spot) {
        SceneObject* o = spot.spawnedRail();
        return o ? o->GetComponent<Rail>() : nullptr;
    }
    // Comparing this sum at two moments tells whether the pools had to make new rails in between.
    int Copies() {
        int n = 0;
        for (Pools::Types t : kRailPools)
            n += PoolManager::Instance->GetObjectPool(t)->copyCount();
        return n;
    }
    // Every spot of the phase holds exactly one collectable rail, showing, of its own colour.
    void ExpectSpotsFull(int phase) {
        for (RailSpawner* spot : Spots(phase)) {
            SCOPED_TRACE(spot->sceneObject().path());
            Rail* rail = RailOn(*spot);
            ASSERT_NE(rail, nullptr);
            EXPECT_TRUE(rail->sceneObject().activeInHierarchy());
            EXPECT_EQ(rail->railState, Rail::RailState::collectable);
            EXPECT_EQ(rail->teamColor, spot->railColorToSpawn());
            // spawnedRail() names a single object, so a second rail left under the spot would go
            // unnoticed there. Counting the children finds it.
            int rails = 0;
            for (const SceneObject* child : spot->sceneObject().children())
                rails += child->GetComponent<Rail>() != nullptr ? 1 : 0;
            EXPECT_EQ(rails, 1);
        }
    }

    // Declared before platform, which is built from it in the constructor's initialiser list:
    // members are built in the order they are declared.
    Engine engine;
    HeadlessPlatform platform;
    ComponentRegistry registry;
};

TEST_F(RailsDemo, RailsDropOntoTheirSpotsAndLieStill) {
    // Three colours with 48 spots each give 144 spots a phase. Those of phase 2 are found too,
    // though they stay empty until it opens.
    ASSERT_EQ(Spots(1).size(), 3u * 48u);
    ASSERT_EQ(Spots(2).size(), 3u * 48u);
    Seconds(30.0f);
    ExpectSpotsFull(1);
    for (RailSpawner* spot : Spots(2))
        EXPECT_EQ(spot->spawnedRail(), nullptr);
    for (RailSpawner* spot : Spots(1)) {
        const Rail& rail = *RailOn(*spot);
        const Rigidbody& body = *rail.GetComponent<Rigidbody>();
        const Vec3 p = rail.sceneObject().position();
        SCOPED_TRACE(spot->sceneObject().path());
        EXPECT_LT(body.speed(), 0.05f);
        EXPECT_GT(p.y, 0.0f);   // above the ground's top (y = 0)
        EXPECT_LT(p.y, 0.25f);  // and resting on it, below the spot it fell from
        // Both heights are set to 0, so only sideways drift counts and not the fall itself.
        EXPECT_LT(Vec3::Distance(Vec3(p.x, 0, p.z), Vec3(spot->sceneObject().position().x, 0,
                                                         spot->sceneObject().position().z)),
                  0.05f);
    }
}

TEST_F(RailsDemo, AHundredRailsGatheredScatteredAndLaidLeaveThePoolsAsTheyWereAndEverySpotFull) {
    Seconds(5.0f);
    const int copies = Copies();
    SceneObject& stack = SceneObject::Create("Stack");
    stack.SetPosition({0, 2, -12});
    const std::vector<RailSpawner*> spots = Spots(1);
    // Runs on across the rounds. Ten rounds of ten reach index 99 of 144 spots, so each rail comes
    // from a spot not yet used.
    size_t next = 0;
    int used = 0;
    while (used < 100) {
        // A character sweeps up ten rails, drops every third one in a fall, then lays the rest.
        std::vector<Rail*> carried;
        std::vector<Rail*> dropped;
        // k = 0, 3, 6 and 9 are dropped and the other six carried, so a round uses up ten rails
        // once the dropped ones are picked up again.
        for (int k = 0; k < 10; ++k) {
            Rail* rail = RailOn(*spots[next++ % spots.size()]);
            ASSERT_NE(rail, nullptr);
            ASSERT_TRUE(rail->TryGather());
            rail->sceneObject().SetParent(&stack, true);
            rail->EnableTrails();
            rail->JumpToPlayerStack({0, 0.2f * k, 0}, 2.0f, 0.3f,
                                    AnimationCurve::Linear(0, 0, 1, 1), &stack, {0, 0.5f, 0});
            (k % 3 == 0 ? dropped : carried).push_back(rail);
        }
        Seconds(0.5f);
        for (Rail* rail : dropped)
            rail->RailScatter();
        // Time for the scattered rails to become collectable again, which the gathering below
        // depends on.
        Seconds(3.0f);
        for (Rail* rail : dropped) {
            ASSERT_EQ(rail->railState, Rail::RailState::collectable);
            ASSERT_TRUE(rail->TryGather());
            rail->ChangeRailColor(rail->initialTeamColor(), true);
            carried.push_back(rail);
        }
        for (Rail* rail : carried) {
            rail->ResetAndDeSpawn();
            ++used;
        }
        engine.RunFrames(1);
    }
    Seconds(2.0f);
    // An unchanged count means the refills came from rails handed back, not from new copies.
    EXPECT_EQ(Copies(), copies);
    ExpectSpotsFull(1);
    // 48 lent out per colour is exactly one for each open spot, so no rail is still out anywhere
    // else.
    for (Pools::Types t : kRailPools)
        EXPECT_EQ(PoolManager::Instance->GetObjectPool(t)->lentOutCount(), 48);
    for (Rail* rail : FindObjectsOfType<Rail>())
        EXPECT_NE(rail->teamColor, TeamColor::Grey);
}

TEST_F(RailsDemo, KeyTwoOpensPhaseTwoForEveryTeamAndKeyOneGoesBack) {
    Seconds(2.0f);
    const int copies = Copies();
    // The key goes down, is held for a frame and is let go; the three frames that follow play this
    // script out.
    platform.input.KeyDown(KeyCode::Alpha2).Wait(1).KeyUp(KeyCode::Alpha2);
    engine.RunFrames(3);
    ExpectSpotsFull(2);
    for (RailSpawner* spot : Spots(1)) {
        ASSERT_NE(spot->spawnedRail(), nullptr);
        EXPECT_FALSE(spot->spawnedRail()->activeSelf());  // hidden, still on its spot
    }
    EXPECT_EQ(Copies(), copies);  // two grids per team fit the pools without growing them

    platform.input.KeyDown(KeyCode::Alpha1).Wait(1).KeyUp(KeyCode::Alpha1);
    engine.RunFrames(3);
    ExpectSpotsFull(1);
    for (RailSpawner* spot : Spots(2))
        EXPECT_FALSE(spot->spawnedRail()->activeSelf());
}

}  // namespace
