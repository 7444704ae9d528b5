// What a phone's GPU is asked to do in the largest race: the scene's meshes in few draw calls
// (the renderer adds one for trails, particles and world text and one for the overlay), from the
// start to the finish, whatever the race has laid, scattered or hidden by then.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedGame.h"
#include "TempDir.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "platform/Rendering.h"
#include "platform/render/DrawList.h"
#include "tools/Autoplayer.h"

namespace {

TEST(RaceDrawCalls, TheLargestRaceDrawsInAtMostFortyCallsFromStartToFinish) {
    constexpr int kSpriteAndOverlayCalls = 2;
    constexpr int kPhoneBudget = 40;
    TempDir data;
    Engine engine;
    ComponentRegistry registry;
    const HeadlessPlatform platform = InstallScriptedGame(engine, registry, data.path(), "");
    Autoplayer::Settings settings;
    settings.pressesEndButtons = false;
    engine.AddService<Autoplayer>(platform.input, settings);
    FirstScene::startScene = engine.BuildIndexOf("Race3");
    engine.LoadScene(0);
    while (!GameManager::Instance)
        engine.Step(1.0 / 60.0);

    DrawList list;
    int most = 0, mostObjects = 0, frames = 0;
    for (; frames < 60 * 600 && GameManager::Instance->State() == GameState::Play; ++frames) {
        engine.Step(1.0 / 60.0);
        if (frames % 30 != 0)
            continue;
        const Camera* camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        list.Build(MeshRenderer::active(), camera->sceneObject().position());
        most = std::max(most, list.drawCalls() + kSpriteAndOverlayCalls);
        mostObjects = std::max(mostObjects, list.objectCount());
    }
    FirstScene::startScene.reset();
    EXPECT_NE(GameManager::Instance->State(), GameState::Play) << "the race did not end";
    EXPECT_GT(mostObjects, 300) << "the race as it is drawn: rails, crews, carts, tracks";
    EXPECT_LE(most, kPhoneBudget) << "with " << mostObjects << " objects";
}

}  // namespace
