// The rail catalogues: lookups by colour (the first record wins), the Grey look, and a second
// catalogue that removes only itself.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "rails/RailMaterialsManager.h"
#include "rails/RailPrefabsManager.h"

#include <nlohmann/json.hpp>

namespace {

// Checks both rail catalogues as live singletons inside a running scene. The fixture's scene
// function creates one object, adds both managers and fills them from the two JSON tables through
// their registered fields; the scene is then loaded and run for one frame, and the tests go
// through the managers' Instance pointers. The tables are shaped for the tests: Red has two prefab
// records, while Green has no prefab record and Red no material record, which gives the misses.
const nlohmann::ordered_json kPrefabs = {{"railPrefabInfos",
                                          {{{"teamColor", "Blue"},
                                            {"railPoolType", "RailBlue"},
                                            {"railLayer", 8},
                                            {"gatherParticleType", "GatherParticleBlue"}},
                                           {{"teamColor", "Red"},
                                            {"railPoolType", "RailRed"},
                                            {"railLayer", 9},
                                            {"gatherParticleType", "GatherParticleRed"}},
                                           {{"teamColor", "Red"},
                                            {"railPoolType", "RailGreen"},
                                            {"railLayer", 12},
                                            {"gatherParticleType", "GatherParticleGreen"}}}}};

// Red is left out so that asking for its materials is a miss, and Grey carries a body material but
// no trail.
const nlohmann::ordered_json kMaterials = {
    {"railMaterialInfos",
     {{{"teamColor", "Blue"},
       {"materials", {{{"name", "RailBlue"}, {"color", "#2973FF"}}}},
       {"trailMaterial", {{"name", "TrailBlue"}}}},
      {{"teamColor", "Grey"}, {"materials", {{{"name", "RailGrey"}, {"color", "#8C8F94"}}}}}}}};

class RailCatalogues : public ::testing::Test {
protected:
    RailCatalogues() {
        engine.SetBuildList({{"Level", [] {
                                  SceneObject& o = SceneObject::Create("Catalogues");
                                  Read(o.AddComponent<RailPrefabsManager>(), kPrefabs);
                                  Read(o.AddComponent<RailMaterialsManager>(), kMaterials);
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    template <class T>
    static void Read(T& component, const nlohmann::ordered_json& values) {
        // ASSERT_TRUE needs a function returning void. When it fails it leaves Read alone, so the
        // rest of the setup still runs.
        FieldContext context;
        ASSERT_TRUE(FieldsOf<T>().Read(&component, FieldNode(values), context));
    }
    Engine engine;
};

TEST_F(RailCatalogues, LookupsFindTheFirstRecordOfAColour) {
    const RailPrefabsManager& prefabs = *RailPrefabsManager::Instance;
    EXPECT_EQ(prefabs.GetRailPoolType(TeamColor::Blue), Pools::Types::RailBlue);
    // Red's records are RailRed on layer 9, then RailGreen on layer 12. A lookup that let the last
    // record win would give RailGreen and 12 here.
    EXPECT_EQ(prefabs.GetRailPoolType(TeamColor::Red), Pools::Types::RailRed);
    EXPECT_EQ(prefabs.GetRailLayer(TeamColor::Red), 9);
    EXPECT_EQ(prefabs.GetRailGatherParticle(TeamColor::Red), Pools::Types::GatherParticleRed);

    const RailMaterialsManager& materials = *RailMaterialsManager::Instance;
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(materials.GetRailMaterials(TeamColor::Grey).size(), 1u);
    EXPECT_EQ(materials.GetRailMaterials(TeamColor::Grey).front()->name, "RailGrey");
    EXPECT_EQ(materials.GetTrailMaterial(TeamColor::Blue)->name, "TrailBlue");
}

TEST_F(RailCatalogues, AColourWithoutARecordGivesNothingAndSaysSo) {
    // Must exist before the lookups, whose messages are checked below.
    LogCapture log;
    // Records are matched by teamColor. The one naming the RailGreen pool belongs to Red, so Green
    // still finds nothing.
    EXPECT_EQ(RailPrefabsManager::Instance->GetRailPoolType(TeamColor::Green),
              RailPrefabsManager::kNoPool);
    EXPECT_TRUE(RailMaterialsManager::Instance->GetRailMaterials(TeamColor::Red).empty());
    EXPECT_TRUE(log.Contains("RailPrefabsManager: no record for Green"));
    EXPECT_TRUE(log.Contains("RailMaterialsManager: no record for Red"));
}

TEST_F(RailCatalogues, ASecondCatalogueRemovesOnlyItselfAndTheFirstStaysRegistered) {
    RailPrefabsManager* first = RailPrefabsManager::Instance.get();
    SceneObject& other = SceneObject::Create("MoreCatalogues");
    other.AddComponent<RailPrefabsManager>();
    other.AddComponent<RailMaterialsManager>();
    EXPECT_TRUE(other.alive());
    // No frame runs after the adds, so the removal has to show at once, while the object itself
    // stays alive.
    EXPECT_EQ(other.GetComponent<RailPrefabsManager>(), nullptr);
    EXPECT_EQ(other.GetComponent<RailMaterialsManager>(), nullptr);
    EXPECT_EQ(RailPrefabsManager::Instance.get(), first);
}

}  // namespace
