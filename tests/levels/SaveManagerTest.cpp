/*
 * Drives a SaveManager inside a small engine over an in-memory store and compares its live state
 * with what was flushed. Starting a SaveGame builds a scene whose manager reads the stored record,
 * or writes a first-run one. Operations then change the state in memory, and most also flush it.
 * Restart throws away the engine and whatever was not flushed, so just the flushed values reach
 * the next manager. A test that plants a stored value must therefore flush it before restarting.
 */
#include <gtest/gtest.h>

#include "levels/Helper.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {
// A game whose one scene holds a save store; Restart plays quitting and starting the game again
// over the same storage.
class SaveGame {
public:
    SaveGame() { Start(); }

    // The old engine goes first, so anything its teardown leaves unflushed is discarded too. Only
    // then does a new engine read the store.
    void Restart() {
        _engine.reset();
        store->DiscardUnflushed();
        Start();
    }
    // Looked up on every call because Restart replaces the manager. A reference taken before a
    // restart must not be used after it.
    SaveManager& save() { return *SaveManager::Instance; }
    // The record a restarted game would read.
    SaveState Stored() const {
        // Reads the flushed values, so a record that was set but not flushed does not show up
        // here.
        auto it = store->flushed().find("save");
        EXPECT_NE(it, store->flushed().end());
        return Helper::Deserialize<SaveState>(Helper::Decrypt(it->second));
    }
    Engine& engine() { return *_engine; }

    // Shared with each engine in turn, so the storage outlives them. It is declared before the
    // engine because the constructor's Start needs it ready.
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();

private:
    // The store must be installed before the scene is built, since the manager reads its record
    // when it starts. The single frame makes sure the manager exists when this returns.
    void Start() {
        _engine = std::make_unique<Engine>();
        InstallPrefsStore(*_engine, store);
        _engine->SetBuildList(
            {{"Saves", [] { SceneObject::Create("Save").AddComponent<SaveManager>(); }}});
        _engine->LoadScene(0);
        _engine->RunFrames(1);
    }
    std::unique_ptr<Engine> _engine;
};

SaveState FirstRunRecord() {
    SaveState s;
    s.LoadPreCreatedSaveState();
    return s;
}
}  // namespace

TEST(SaveManager, AFirstRunWritesTheFirstRunRecordAndTheNextRunReadsIt) {
    LogCapture log;
    SaveGame game;
    EXPECT_TRUE(log.Contains("No save file found, creating a new one!"));
    EXPECT_EQ(game.Stored(), FirstRunRecord());
    // Creating the record costs one flush in total, not one for each field.
    EXPECT_EQ(game.store->flushCount(), 1);

    game.save().IncreaseCurrencyAmount(30);
    game.save().AddLevelToCompletedLevels(4);
    log.Clear();
    game.Restart();
    EXPECT_FALSE(log.Contains("No save file found, creating a new one!"));
    EXPECT_EQ(game.save().state.currentCurrencyAmount, 30);
    EXPECT_TRUE(game.save().IsLevelCompleted(4));
}

// The cases run in order on one manager, and each builds on the state left by those before it.
// "Complete again" skips the write only because level 3 was completed just before.
TEST(SaveManager, WritesHappenOnlyWhenTheOperationChangesSomething) {
    SaveGame game;
    SaveManager& s = game.save();
    struct Case {
        const char* what;
        std::function<void()> op;
        bool writes;
    };
    const Case cases[] = {
        {"set last level", [&] { s.SetLastLevelID(3); }, true},
        {"set previous level", [&] { s.SetPreviousLevelID(2); }, true},
        {"set last random level", [&] { s.SetLastRandomLevelID(5); }, true},
        {"increase counter", [&] { s.IncreaseLevelCounter(); }, true},
        {"add pending, empty list", [&] { s.AddLevelsToNewOrOrderChangedLevels({}); }, true},
        {"add pending",
         [&] {
             // The repeated 7 checks that one call flushes once, however many ids it is given.
             s.AddLevelsToNewOrOrderChangedLevels({7, 8, 7});
         },
         true},
        {"add pending again", [&] { s.AddLevelsToNewOrOrderChangedLevels({8}); }, true},
        {"remove absent pending", [&] { s.RemoveLevelFromNewOrOrderChangedLevels(1); }, false},
        {"remove pending", [&] { s.RemoveLevelFromNewOrOrderChangedLevels(7); }, true},
        {"complete", [&] { s.AddLevelToCompletedLevels(3); }, true},
        {"complete again", [&] { s.AddLevelToCompletedLevels(3); }, false},
        {"set order",
         [&] {
             // The level without a name checks that an absent name survives the trip through the
             // stored record and is not turned into something else.
             s.SetNewLevelOrder({{1, "A"}, {2, std::nullopt}});
         },
         true},
        {"set first play", [&] { s.SetIsFirstPlay(); }, false},
        {"clear pending", [&] { s.ClearNewOrOrderChangedLevels(); }, true},
        {"clear empty pending", [&] { s.ClearNewOrOrderChangedLevels(); }, false},
        {"settings", [&] { s.SaveSettings(); }, true},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, since the first start and the earlier cases have already
        // flushed.
        const int before = game.store->flushCount();
        c.op();
        EXPECT_EQ(game.store->flushCount() - before, c.writes ? 1 : 0) << c.what;
        if (c.writes) {
            // Compared only after a write: clearing the first play changes the live state alone,
            // so the two differ until "clear pending" writes the whole record.
            EXPECT_EQ(game.Stored(), s.state) << c.what;
        }
    }
    EXPECT_EQ(s.GetNewOrOrderChangedLevels(), std::vector<int32_t>{});
    EXPECT_EQ(s.state.completedLevels, std::vector<int32_t>{3});
    // The counter starts at 1 in a first-run record and was increased once.
    EXPECT_EQ(s.GetLevelCounter(), 2);
}

TEST(SaveManager, FirstPlayClearedWithoutAWriteIsStillAFirstPlayAfterARestart) {
    SaveGame game;
    game.save().SetIsFirstPlay();
    EXPECT_FALSE(game.save().IsFirstPlay());
    game.Restart();
    EXPECT_TRUE(game.save().IsFirstPlay());
}

// The reset removes the stored key but leaves the record in memory, so a later Save writes the old
// values back, here level 6.
TEST(SaveManager, ResetSaveDeletesTheStoredRecordUntilTheNextSave) {
    SaveGame game;
    game.save().SetLastLevelID(6);
    game.save().ResetSave();
    EXPECT_FALSE(game.store->HasKey("save"));
    EXPECT_EQ(game.save().GetLastLevelID(), 6);
    game.save().Save();
    EXPECT_EQ(game.Stored().lastLevelID, 6);
}

TEST(SaveManager, SavePreCreatedDataResetsOnlyTheFirstRunFields) {
    SaveGame game;
    SaveManager& s = game.save();
    // Starting from a plain SaveState means the first-run values in the result must come from
    // SavePreCreatedData. The currency of 99 and level 4 have to pass through untouched, while the
    // tutorial flag goes back to its first-run value.
    s.state = SaveState();
    s.state.currentCurrencyAmount = 99;
    s.state.lastLevelID = 4;
    s.state.isTutorialShown = true;
    s.SavePreCreatedData();
    SaveState expected = FirstRunRecord();
    expected.currentCurrencyAmount = 99;
    expected.lastLevelID = 4;
    EXPECT_EQ(game.Stored(), expected);
}

TEST(SaveManager, PreventSavingSkipsEveryWrite) {
    SaveGame game;
    SaveManager& s = game.save();
    // The flag blocks writes, not changes in memory: the level becomes 8 while the stored record
    // stays the first-run one.
    s.preventSaving = true;
    const int before = game.store->flushCount();
    s.SetLastLevelID(8);
    s.IncreaseCurrencyAmount(5);
    s.state.isTutorialShown = true;
    s.SavePreCreatedData();
    EXPECT_EQ(game.store->flushCount(), before);
    EXPECT_EQ(s.GetLastLevelID(), 8);
    EXPECT_TRUE(s.state.isTutorialShown);  // SavePreCreatedData did nothing at all
    EXPECT_EQ(game.Stored(), FirstRunRecord());
}

// 2147483000 + 1000 would be 2147484000, above the 32-bit maximum of 2147483647, so the amount
// stops there. Taking 5 away then counts from that maximum and gives 2147483642.
TEST(SaveManager, CurrencySaturatesInsteadOfWrapping) {
    SaveGame game;
    EXPECT_EQ(game.save().IncreaseCurrencyAmount(2147483000), 2147483000);
    EXPECT_EQ(game.save().IncreaseCurrencyAmount(1000), 2147483647);
    EXPECT_EQ(game.save().IncreaseCurrencyAmount(-5), 2147483642);
}

TEST(SaveManager, AnUnreadableRecordIsKeptAsideLoggedAndReplacedByAFirstRunRecord) {
    // The values fail at different stages. The second is properly encrypted, so it gets through
    // decryption and is refused only because its content is not a save record.
    const std::string bad[] = {"%%% not base64", Helper::Encrypt("<NotASave />"),
                               "Zm9vYmFyYmF6cXV4"};
    for (const std::string& value : bad) {
        SaveGame game;
        game.store->SetString("save", value);
        // Without this flush Restart would discard the bad value and read back the good first-run
        // record.
        game.store->Flush();
        // Capturing starts after the first run, whose own message would otherwise break the count
        // of one entry.
        LogCapture log;
        game.Restart();
        ASSERT_EQ(log.entries().size(), 1u) << value;
        EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
        EXPECT_NE(log.entries()[0].text.find("could not be read"), std::string::npos);
        EXPECT_EQ(game.save().state, FirstRunRecord());
        EXPECT_EQ(game.Stored(), FirstRunRecord());
        // The bad value is stored under its own key, and mentioned in the line.
        std::string keptKey;
        // The key's ending differs from run to run, so it is found by its prefix.
        for (const auto& [key, v] : game.store->flushed()) {
            if (key.starts_with("save.corrupt-"))
                keptKey = key;
        }
        ASSERT_FALSE(keptKey.empty());
        EXPECT_EQ(game.store->flushed().at(keptKey), value);
        EXPECT_NE(log.entries()[0].text.find(keptKey), std::string::npos);
    }
}

TEST(SaveManager, TwoCorruptRecordsInTheSameSecondAreBothKept) {
    SaveGame game;
    // Two quick restarts normally fall within the same second, so a key made from the time alone
    // would let "broken 1" overwrite "broken 0".
    for (int i = 0; i < 2; ++i) {
        game.store->SetString("save", "broken " + std::to_string(i));
        game.store->Flush();
        game.Restart();
    }
    int kept = 0;
    for (const auto& [key, v] : game.store->flushed())
        kept += key.starts_with("save.corrupt-");
    EXPECT_EQ(kept, 2);
}

TEST(SaveManager, ADuplicateRemovesOnlyItselfAndTheLiveOneKeepsItsRecord) {
    SaveGame game;
    SaveManager* first = &game.save();
    first->state.lastLevelID = 42;  // not written: a reload would lose it
    SceneObject& other = SceneObject::Create("Other");
    other.AddComponent<SaveManager>();
    // The duplicate is dealt with during this frame. Afterwards its object still lives and just
    // the component is gone.
    game.engine().RunFrames(1);
    EXPECT_EQ(SaveManager::Instance.get(), first);
    EXPECT_EQ(first->state.lastLevelID, 42);
    EXPECT_TRUE(other.alive());
    EXPECT_EQ(other.GetComponent<SaveManager>(), nullptr);
}
