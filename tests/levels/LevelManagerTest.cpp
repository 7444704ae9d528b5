/*
 * Plays whole games against the level manager on a headless engine: a build function makes the
 * scene, a start opens a level, and a win moves to the next one. In LevelGame one in-memory store
 * outlives the engines, so a second start with another order acts as an app update over an
 * existing save. The checks compare the manager's current level, the active level objects and the
 * record deciphered from the store. Manager and save store are reached through their static
 * Instance, so a game must be started before a test asks for them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "levels/FirstScene.h"
#include "levels/Helper.h"
#include "levels/Level.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/MemoryPrefsStore.h"
#include "support/TempDir.h"

namespace {
struct Config {
    bool returnToStart = false;
    std::vector<int32_t> excluded;
};

std::vector<LevelOrderIndex> Order(const std::vector<int32_t>& ids) {
    std::vector<LevelOrderIndex> order;
    for (int32_t id : ids)
        order.emplace_back(id, std::nullopt);
    return order;
}

// The first scene of a game with in-scene levels: save store, level manager with one Level object
// per ID of the order, and FirstScene. Start plays launching the game; the store survives.
class LevelGame {
public:
    explicit LevelGame(Config config = {}, uint64_t seed = 1)
        : _config(std::move(config)), _seed(seed) {}

    void Start(const std::vector<int32_t>& order) {
        // The old engine goes first; otherwise make_unique would build the new one while the old
        // one and its objects still exist.
        _engine.reset();
        EngineConfig engineConfig;
        // Another seed for each start, so a restart does not reuse the seed of the run before,
        // while a whole test stays repeatable.
        engineConfig.randomSeed = _seed++;
        _engine = std::make_unique<Engine>(engineConfig);
        InstallPrefsStore(*_engine, store);
        _engine->SetBuildList({{"First", [this, order] {
                                    SceneObject& game = SceneObject::Create("Game");
                                    game.AddComponent<SaveManager>();
                                    SceneObject& levels = SceneObject::Create("Levels", &game);
                                    // When order text is read, an entry counts only if a level
                                    // with its ID exists here, so the objects are made from the
                                    // same list as the order.
                                    for (int32_t id : order) {
                                        SceneObject& o = SceneObject::Create(
                                            "Level " + std::to_string(id), &levels);
                                        o.AddComponent<Level>().SetLevelID(id);
                                    }
                                    auto& manager = game.AddComponent<LevelManager>();
                                    manager.levelOrder = Order(order);
                                    manager.levelsContainer = &levels;
                                    manager.returnToStartWhenGameFinished = _config.returnToStart;
                                    manager.excludedLevelIDsAfterGameFinished = _config.excluded;
                                    game.AddComponent<FirstScene>();
                                }}});
        _engine->LoadScene(0);
        _engine->RunFrames(1);
    }

    void Win() {
        LevelManager::Instance->ChangeToNextLevel(true);
        _engine->RunFrames(1);
    }

    int32_t current() const { return LevelManager::Instance->CurrentLevelID(); }
    SaveState& record() { return SaveManager::Instance->state; }
    // Reads what was flushed to the store, not the record in memory, so a test also fails if a
    // change was not saved.
    SaveState Stored() const {
        return Helper::Deserialize<SaveState>(Helper::Decrypt(store->flushed().at("save")));
    }
    // The IDs of the active level objects.
    std::vector<int32_t> ActiveLevels() const {
        std::vector<int32_t> ids;
        for (const Ref<Level>& l : LevelManager::Instance->Levels()) {
            if (l && l->sceneObject().activeSelf())
                ids.push_back(l->LevelID());
        }
        return ids;
    }

    // Held by shared_ptr and handed to each new engine, which is what carries the save from one
    // start to the next.
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();

private:
    Config _config;
    uint64_t _seed;
    std::unique_ptr<Engine> _engine;
};

// One step of a scenario: start the game with an order, or win the current level; then the
// current level must be one of `expected`.
struct Step {
    // Since empty means a win, a scenario cannot start with an empty order; that case has its own
    // test.
    std::vector<int32_t> startWithOrder;  // empty: win
    std::set<int32_t> expected;
};
Step Start(std::vector<int32_t> order, std::set<int32_t> expected) {
    return {std::move(order), std::move(expected)};
}
Step Win(std::set<int32_t> expected) {
    return {{}, std::move(expected)};
}

struct Scenario {
    const char* name;
    Config config;
    std::vector<Step> steps;
};

std::string Show(const std::set<int32_t>& s) {
    std::string out;
    for (int32_t id : s)
        out += std::to_string(id) + " ";
    return out;
}
}  // namespace

TEST(LevelManager, ScenariosOfOrderChangesAndPlayingThrough) {
    // Without return to start, the first level after 1, 2, 3 must be 1: 3 was just won and 2 was
    // played before it. Excluding 1 leaves 2 as the fallback. With return to start, a changed
    // order is opened by the counter: after one win it is 2, and the second entry of 2, 1, 3 is 1.
    // After three wins it is 4, and 4 modulo the old length 3 is 1, so 4, 1, 2, 3 opens its first
    // entry, 4.
    const Scenario scenarios[] = {
        {"first start opens the first level", {}, {Start({7, 3, 9}, {7})}},
        {"a restart with the same order reopens the last level",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Start({1, 2, 3}, {2})}},
        {"played through: 1, 2, 3, then 1, then never the level just won",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Win({2, 3})}},
        {"past the end, a restart with the same order reopens the level played before",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Start({1, 2, 3}, {3})}},
        {"a level inserted before the last one played comes right after it",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Start({1, 4, 2, 3}, {3}), Win({4}),
          Win({1, 2})}},
        {"a level added at the end is played when the order reaches it",
         {},
         {Start({1, 2}, {1}), Start({1, 2, 5}, {1}), Win({2}), Win({5})}},
        {"the last level played removed: the first unplayed level of the new order",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Start({1, 3, 5}, {3}), Win({5})}},
        {"the last level played removed and everything completed: a random level",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Start({1, 2}, {1, 2})}},
        {"past the end, a moved order plays its unplayed levels first",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Start({4, 1, 2, 3}, {4}),
          Win({1, 2, 3})}},
        {"past the end, a shorter order keeps the last random level",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Start({1, 2}, {1})}},
        {"past the end, the last random level removed: a random level",
         {},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Start({2, 3}, {2, 3})}},
        {"exclusions leave only the level played before the last one",
         {false, {1}},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({2})}},
        {"return to start: after the last level comes the first",
         {true, {}},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Win({2}), Win({3}), Win({1})}},
        {"return to start: excluded levels are skipped when wrapping",
         {true, {1}},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({2}), Win({3}), Win({2})}},
        {"return to start: a changed order picks the level by the counter",
         {true, {}},
         {Start({1, 2, 3}, {1}), Win({2}), Start({2, 1, 3}, {1})}},
        {"return to start, past the end: a longer order picks by the counter modulo the old length",
         {true, {}},
         {Start({1, 2, 3}, {1}), Win({2}), Win({3}), Win({1}), Start({4, 1, 2, 3}, {4})}},
    };
    for (const Scenario& sc : scenarios) {
        // Several seeds, so that every random choice gets a few draws.
        for (uint64_t seed = 1; seed <= 8; ++seed) {
            // A new game has an empty store. Seeds lie 100 apart, so the starts of one run, which
            // count the seed up by one, do not reach the next run's seeds.
            LevelGame game(sc.config, seed * 100);
            for (size_t i = 0; i < sc.steps.size(); ++i) {
                const Step& step = sc.steps[i];
                if (step.startWithOrder.empty()) {
                    game.Win();
                } else {
                    game.Start(step.startWithOrder);
                }
                EXPECT_TRUE(step.expected.count(game.current()))
                    << sc.name << ", step " << i + 1 << ": got " << game.current()
                    << ", expected one of " << Show(step.expected);
                EXPECT_EQ(game.ActiveLevels(), std::vector<int32_t>{game.current()})
                    << sc.name << ", step " << i + 1;
            }
        }
    }
}

TEST(LevelManager, FirstStartRecordsTheFirstLevel) {
    LevelGame game;
    game.Start({7, 3, 9});
    const SaveState stored = game.Stored();
    // The first start has no earlier level, so both ID fields take the first ID of the order, 7,
    // and not the lowest.
    EXPECT_EQ(stored.lastLevelID, 7);
    EXPECT_EQ(stored.previousLevelID, 7);
    EXPECT_FALSE(stored.isFirstPlay);
    EXPECT_EQ(stored.levelOrder, Order({7, 3, 9}));
}

TEST(LevelManager, AnUnchangedOrderEmptiesThePendingLevelsAndSaves) {
    LevelGame game;
    game.Start({1, 2, 3});
    game.Win();
    // Level 4 is new and sits before 2, the level to reopen, so it is kept as pending instead of
    // being opened now.
    game.Start({1, 4, 2, 3});
    EXPECT_EQ(game.current(), 2);
    EXPECT_EQ(game.Stored().newOrOrderChangedLevels, std::vector<int32_t>{4});
    // The same order a second time counts as no change: the pending 4 is dropped though it was not
    // played, and the emptied list reaches the store.
    game.Start({1, 4, 2, 3});
    EXPECT_EQ(game.current(), 2);
    EXPECT_TRUE(game.Stored().newOrOrderChangedLevels.empty());
}

TEST(LevelManager, PlayingThroughWithoutReturnCountsOnAndNeverRepeatsTheLevelJustWon) {
    LevelGame game;
    game.Start({1, 2, 3});
    std::vector<int32_t> played{game.current()};
    for (int i = 0; i < 40; ++i) {
        // The counter starts at 1 and goes up by one with a win, past the end too, so it counts
        // levels reached and is not an index into the order.
        EXPECT_EQ(game.record().levelCounter, i + 1);
        const int32_t won = game.current();
        game.Win();
        EXPECT_NE(game.current(), won);
        played.push_back(game.current());
    }
    EXPECT_EQ(std::vector<int32_t>(played.begin(), played.begin() + 4),
              (std::vector<int32_t>{1, 2, 3, 1}));
    // Past the end the current level is kept in lastRandomLevelID, while lastLevelID stays at the
    // last level reached in order.
    EXPECT_EQ(game.Stored().lastRandomLevelID, game.current());
    EXPECT_EQ(game.Stored().lastLevelID, 3) << "kept from before past-the-end play began";
    // Both other levels come up over 40 draws.
    EXPECT_EQ(std::set<int32_t>(played.begin() + 4, played.end()), (std::set<int32_t>{1, 2, 3}));
}

TEST(LevelManager, AlwaysStartingWithTheStartLevelOverridesTheSave) {
    LevelGame game;
    game.Start({1, 2, 3});
    game.Win();
    // Set on the running manager and followed by a direct check, because a restart would build a
    // new manager without this setting.
    LevelManager::Instance->SetStartWithStartLevel(true, 3);
    LevelManager::Instance->CheckLevelChangesAndChangeLevel(false);
    EXPECT_EQ(game.current(), 3);
    EXPECT_EQ(game.ActiveLevels(), std::vector<int32_t>{3}) << "opens whatever the flag";
    EXPECT_EQ(game.Stored().lastLevelID, 3);
    EXPECT_EQ(game.Stored().previousLevelID, 3);
}

TEST(LevelManager, LevelByCounterWrapsAroundTheOrder) {
    LevelGame game;
    game.Start({10, 20, 30, 40, 50});
    LevelManager& m = *LevelManager::Instance;
    struct Case {
        int32_t counter;
        std::vector<int32_t> excluded;
        int32_t mode;
        int32_t byCounter;
    };
    // With five levels, counter 7 leaves 2 and gives the second, 20; counter 5 leaves 0 and gives
    // the last, 50. If 50 is excluded the search wraps to 10, and with 30 and 40 excluded counter
    // 3 moves on to 50. Zero and the negative counter give the last level. Both methods agree on
    // all rows.
    const Case cases[] = {
        {1, {}, 10, 10},   {5, {}, 50, 50},       {6, {}, 10, 10}, {7, {}, 20, 20},
        {5, {50}, 10, 10}, {3, {30, 40}, 50, 50}, {0, {}, 50, 50}, {-3, {}, 50, 50},
    };
    for (const Case& c : cases) {
        game.record().levelCounter = c.counter;
        m.SetExcludedLevelIDs(c.excluded);
        EXPECT_EQ(m.CalculateLevelIDByModeOperation(), c.mode) << c.counter;
        EXPECT_EQ(m.GetLevelIDByLevelCounter(), c.byCounter) << c.counter;
    }
}

TEST(LevelManager, FirstNonExcludedLevelSearchesOnThenFromTheTop) {
    LevelGame game;
    game.Start({1, 2, 3, 4});
    LevelManager& m = *LevelManager::Instance;
    struct Case {
        std::vector<int32_t> excluded;
        int start;
        int32_t expected;
    };
    // The start is an index from zero: 2 means level 3. With 3 and 4 excluded the search wraps to
    // 1. With all excluded it falls back to the first level, so a caller gets an ID even then.
    const Case cases[] = {
        {{}, 2, 3}, {{3}, 2, 4}, {{3, 4}, 2, 1}, {{1, 2, 3, 4}, 2, 1}, {{1}, 0, 2}};
    for (const Case& c : cases) {
        m.SetExcludedLevelIDs(c.excluded);
        EXPECT_EQ(m.GetFirstNonExcludedLevelID(c.start), c.expected);
    }
}

TEST(LevelManager, LevelOrderTextIsWrittenAndReadBack) {
    LevelGame game;
    game.Start({1});
    LevelManager& m = *LevelManager::Instance;
    m.SetLevels({});  // every entry counts
    // An empty name writes the ID alone, and the second 1_A is dropped from the order as well as
    // from the text.
    m.levelOrder = {{1, "A"}, {2, ""}, {3, "B_C"}, {1, "A"}};
    EXPECT_EQ(m.CreateLevelOrderText(), "1_A,2,3_B_C");
    EXPECT_EQ(m.levelOrder.size(), 3u) << "the repeated entry is dropped";
    EXPECT_EQ(m.LevelOrderText(), "1_A,2,3_B_C");
    EXPECT_TRUE(m.UpdateLevelOrderFromLevelOrderText());
    // A name ends at the next underscore, so B_C comes back as B, and level 2 comes back with no
    // name instead of an empty one.
    const std::vector<LevelOrderIndex> expected{{1, "A"}, {2, std::nullopt}, {3, "B"}};
    EXPECT_EQ(m.levelOrder, expected);

    // Empty pieces between commas or underscores are skipped and spaces around the number are
    // accepted: __6__Y_Z splits into 6, Y and Z, of which the first two are used.
    m.UpdateLevelOrderText(" +4 _X,,-5,__6__Y_Z,");
    EXPECT_TRUE(m.UpdateLevelOrderFromLevelOrderText());
    EXPECT_EQ(m.levelOrder, (std::vector<LevelOrderIndex>{{4, "X"}, {-5, std::nullopt}, {6, "Y"}}));

    // An exported file's content, line break and all.
    m.UpdateLevelOrderText("7_Ice,8\r\n");
    EXPECT_TRUE(m.UpdateLevelOrderFromLevelOrderText());
    EXPECT_EQ(m.levelOrder, (std::vector<LevelOrderIndex>{{7, "Ice"}, {8, std::nullopt}}));
}

TEST(LevelManager, ReadingLevelOrderTextOnlyKeepsLevelsThatExistInTheScene) {
    LevelGame game;
    game.Start({1, 2, 3});
    LevelManager& m = *LevelManager::Instance;
    // Level 9 has no object in the scene and is dropped without failing the reading; level 2 is
    // left out of the text and so out of the order.
    m.UpdateLevelOrderText("3,9,1_One");
    EXPECT_TRUE(m.UpdateLevelOrderFromLevelOrderText());
    EXPECT_EQ(m.levelOrder, (std::vector<LevelOrderIndex>{{3, std::nullopt}, {1, "One"}}));
}

TEST(LevelManager, ALevelOrderTextEntryWithoutANumberIsReportedAndStopsTheReading) {
    LevelGame game;
    game.Start({1});
    LevelManager& m = *LevelManager::Instance;
    m.SetLevels({});
    // The third entry fails in three ways: a letter before the digit, nothing but an underscore,
    // and a number beyond 32 bits. The 4 after it must not be read.
    const char* bad[] = {"1_A,2,x3_B,4", "1_A,2,_,4", "1_A,2,99999999999,4"};
    for (const char* text : bad) {
        m.UpdateLevelOrderText(text);
        LogCapture log;
        EXPECT_FALSE(m.UpdateLevelOrderFromLevelOrderText());
        EXPECT_EQ(m.levelOrder, (std::vector<LevelOrderIndex>{{1, "A"}, {2, std::nullopt}}))
            << text;
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_NE(log.entries()[0].text.find("entry 3"), std::string::npos)
            << log.entries()[0].text;
        EXPECT_NE(log.entries()[0].text.find("kept the 2 entries"), std::string::npos);
    }
}

TEST(LevelManager, ExportWritesNumberedFilesWithoutOverwriting) {
    LevelGame game;
    game.Start({5, 6});
    LevelManager& m = *LevelManager::Instance;
    TempDir dir;
    const auto first = m.ExportLevelOrderAsTextFile(dir.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename(), "LevelOrderText1.txt");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next export looks at the folder.
    std::ofstream(dir.path() / "LevelOrderText3.txt") << "kept";
    const auto second = m.ExportLevelOrderAsTextFile(dir.path());
    ASSERT_TRUE(second);
    // Two files match, so 3 is next; it exists, so 4.
    EXPECT_EQ(second->filename(), "LevelOrderText4.txt");
    std::ifstream in(*second);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "5,6\n");
    std::ifstream keptIn(dir.path() / "LevelOrderText3.txt");
    std::string kept((std::istreambuf_iterator<char>(keptIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "kept");

    m.levelOrder.clear();
    EXPECT_FALSE(m.ExportLevelOrderAsTextFile(dir.path()));
}

TEST(LevelManager, AnEmptyLevelOrderIsReportedInsteadOfCrashing) {
    // Made before the game, because the first message comes while it starts.
    LogCapture log;
    LevelGame game;
    game.Start({});
    EXPECT_EQ(log.CountContaining("the level order is empty"), 1);
    LevelManager::Instance->ChangeToNextLevel(true);
    EXPECT_EQ(log.CountContaining("the level order is empty"), 2);
}

// --- scene mode

namespace {
// Scene 0 is the first scene; scenes 1 and 2 are levels, each with its own save store, and
// level 1 also holds a stray level manager.
std::vector<SceneEntry> SceneModeBuild(std::vector<int32_t> order) {
    // In this mode a level ID is the build index of its scene, so order 1, 2 names the two level
    // scenes and an ID of 7 names none.
    return {
        {"First",
         [order] {
             // The store goes with the scene; the manager's object is kept across loads.
             SceneObject::Create("Save").AddComponent<SaveManager>();
             SceneObject& game = SceneObject::Create("Game");
             auto& manager = game.AddComponent<LevelManager>();
             manager.levelOrder = Order(order);
             manager.useWithScenes = true;
             game.AddComponent<FirstScene>();
         }},
        {"Level 1",
         [] {
             SceneObject::Create("Save").AddComponent<SaveManager>();
             // The kept manager is already there when this one appears, so this one must remove
             // its own object.
             SceneObject::Create("Stray manager").AddComponent<LevelManager>().useWithScenes = true;
         }},
        {"Level 2", [] { SceneObject::Create("Save").AddComponent<SaveManager>(); }},
    };
}
}  // namespace

TEST(LevelManager, SceneModeLoadsTheLevelSceneAndTheManagerLivesOn) {
    Engine engine;
    auto store = InstallMemoryPrefsStore(engine);
    engine.SetBuildList(SceneModeBuild({1, 2}));
    engine.LoadScene(0);
    engine.RunFrames(2);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    ASSERT_TRUE(LevelManager::Instance);
    EXPECT_EQ(LevelManager::Instance->sceneObject().name(), "Game");
    EXPECT_EQ(FindObjectsOfType<LevelManager>().size(), 1u)
        << "the stray manager destroyed its object";
    ASSERT_TRUE(SaveManager::Instance);
    EXPECT_EQ(SaveManager::Instance->sceneObject().sceneBuildIndex(), 1) << "the level's own store";
    // This store belongs to scene 1, so the value was not handed over in memory by the first
    // scene's store.
    EXPECT_EQ(SaveManager::Instance->GetLastLevelID(), 1) << "reloaded from storage";

    LevelManager::Instance->ChangeToNextLevel(true);
    engine.RunFrames(1);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 2);
    // The counter is read from the store of scene 2, so the win was saved before the scene change.
    EXPECT_EQ(SaveManager::Instance->state.levelCounter, 2);
}

TEST(LevelManager, SceneModeReportsALevelBeyondTheBuild) {
    Engine engine;
    InstallMemoryPrefsStore(engine);
    engine.SetBuildList(SceneModeBuild({1, 7}));
    engine.LoadScene(0);
    engine.RunFrames(2);
    LogCapture log;
    // No scene has index 7, so the change is reported and level 1 stays loaded.
    LevelManager::Instance->ChangeToNextLevel(true);
    engine.RunFrames(1);
    EXPECT_TRUE(log.Contains("Current Level Is Not In The Build Settings! LevelID => 7"));
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
}

TEST(LevelManager, FirstRunInitializesAnalytics) {
    LogCapture log;
    LevelGame game;
    game.Start({1});
    // Counting exactly one also catches a second initialization in the same launch.
    EXPECT_EQ(log.CountContaining("Analytics initialized"), 1);
}
