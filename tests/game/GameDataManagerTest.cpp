/*
 * Checks which GameDataManager rules the tuning as scenes load, and which defaults hold when there
 * is none. Engine tests give a build list whose callbacks create each scene's objects, load a
 * scene by its index, run frames and then look at the result. Values reach the private fields
 * through the FieldsOf table, read from small JSON objects. GameDataManager::Instance is static
 * and shared by the tests, so the check for no instance also needs earlier engines to have left
 * none behind.
 */
#include <gtest/gtest.h>

#include "game/GameDataManager.h"
#include "platform/Engine.h"
#include "platform/Fields.h"

#include <nlohmann/json.hpp>

namespace {
// Two scenes, each with its own tuning object: the first scene's values must rule the whole run.
class TuningAcrossScenes : public ::testing::Test {
protected:
    TuningAcrossScenes() {
        engine.SetBuildList({{"First", [] { Tuning("FirstTuning", 0.3f); }},
                             {"Level", [] { Tuning("LevelTuning", 9.0f); }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }

    // Static because the build list's callbacks capture nothing and so have no fixture to call it
    // on.
    static void Tuning(const char* name, float enterCartDuration) {
        SceneObject& o = SceneObject::Create(name);
        GameDataManager& data = o.AddComponent<GameDataManager>();
        // Content sets the private fields through the table, as a scene file would.
        const nlohmann::ordered_json values = {{"enterCartDuration", enterCartDuration}};
        FieldContext context;
        FieldsOf<GameDataManager>().Read(&data, FieldNode(values), context);
    }

    Engine engine;
};

TEST_F(TuningAcrossScenes, FirstInstanceSurvivesLoadsAndLaterOnesRemoveTheirObject) {
    ASSERT_TRUE(GameDataManager::Instance);
    EXPECT_EQ(GameDataManager::Instance->sceneObject().name(), "FirstTuning");
    EXPECT_FLOAT_EQ(GameDataManager::Instance->EnterCartDuration(), 0.3f);

    engine.LoadScene(1);
    engine.RunFrames(2);

    ASSERT_TRUE(GameDataManager::Instance);
    EXPECT_EQ(GameDataManager::Instance->sceneObject().name(), "FirstTuning");
    EXPECT_FLOAT_EQ(GameDataManager::Instance->EnterCartDuration(), 0.3f);
    // The count shows that the level's own tuning object, with its 9.0, is really gone; checking
    // Instance alone would not tell whether a second one still lived.
    EXPECT_EQ(FindObjectsOfType<GameDataManager>().size(), 1u);
}

// Readers take tuning from GameDataManager::Tuning(): the live instance's values once a scene has
// one, and the defaults of the one table before (a run or a test without tuning).
TEST(GameDataManagerTuning, ReadsTheDefaultsWithoutAnInstanceAndTheLiveValuesWithOne) {
    Engine engine;
    engine.SetBuildList(
        {{"Bare", [] {}}, {"Tuned", [] {
                               SceneObject& o = SceneObject::Create("Tuning");
                               GameDataManager& data = o.AddComponent<GameDataManager>();
                               const nlohmann::ordered_json values = {
                                   {"enterCartDuration", 0.4}, {"characterFallDuration", 1.5}};
                               FieldContext context;
                               FieldsOf<GameDataManager>().Read(&data, FieldNode(values), context);
                           }}});
    engine.LoadScene(0);
    engine.RunFrames(1);
    ASSERT_FALSE(GameDataManager::Instance);
    EXPECT_FLOAT_EQ(GameDataManager::Tuning().CharacterFallDuration(), 2.0f);
    EXPECT_FLOAT_EQ(GameDataManager::Tuning().EnterCartDuration(), 0.0f);

    engine.LoadScene(1);
    engine.RunFrames(1);
    ASSERT_TRUE(GameDataManager::Instance);
    // Comparing addresses proves that Tuning() hands out the GameTuning base of the live instance
    // itself and not a copy, so later changes to the instance reach its readers.
    EXPECT_EQ(&GameDataManager::Tuning(),
              static_cast<const GameTuning*>(GameDataManager::Instance.get()));
    EXPECT_FLOAT_EQ(GameDataManager::Tuning().EnterCartDuration(), 0.4f);
    EXPECT_FLOAT_EQ(GameDataManager::Tuning().CharacterFallDuration(), 1.5f);
}

TEST(GameDataManagerFields, FallDurationIsTwoWhenTheSceneLeavesItOut) {
    // No engine or scene object is needed here: the table reads into a bare component. A field
    // absent from the JSON keeps its initial value, hence 2.0 for the fall duration.
    GameDataManager data;
    const nlohmann::ordered_json values = {{"maxCartSpeed", 4.0}, {"scatterForceMode", "Impulse"}};
    FieldContext context;
    ASSERT_TRUE(FieldsOf<GameDataManager>().Read(&data, FieldNode(values), context));
    EXPECT_FLOAT_EQ(data.CharacterFallDuration(), 2.0f);
    EXPECT_FLOAT_EQ(data.MaxCartSpeed(), 4.0f);
    EXPECT_EQ(data.ScatterForceMode(), ForceMode::Impulse);
}
}  // namespace
