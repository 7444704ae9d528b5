#pragma once
// The game's level manager: LevelManagerBase over the record of SaveManager::Instance. A scene
// singleton; a duplicate (a manager placed in a level scene too) destroys its whole object.
// The save-access operations change the record without writing; SaveData writes it.

#include "levels/LevelManagerBase.h"
#include "levels/SaveState.h"
#include "platform/Fields.h"

class LevelManager : public LevelManagerBase {
    TL_COMPONENT(LevelManager)
    TL_FIELDS(LevelManager, t) {
        t.Field("levelOrder", &LevelManager::levelOrder);
        t.Field("levelsContainer", &LevelManager::levelsContainer);
        t.Field("startLevelID", &LevelManager::startLevelID);
        t.Field("startWithStartLevel", &LevelManager::startWithStartLevel);
        t.Field("useWithScenes", &LevelManager::useWithScenes);
        t.Field("returnToStartWhenGameFinished", &LevelManager::returnToStartWhenGameFinished);
        t.Field("excludedLevelIDsAfterGameFinished",
                &LevelManager::excludedLevelIDsAfterGameFinished);
    }

    static inline Ref<LevelManager> Instance;

protected:
    void OnCreated() override;
    void OnFirstRun() override;

    // --- save access
    void AddNewOrOrderChangedLevels(const std::vector<int32_t>& newOrOrderChangedLevelIDs) override;
    void SetLevelOrder(const std::vector<LevelOrderIndex>& order) override;
    void SetLastLevelID(int32_t lastLevelID) override { Record().lastLevelID = lastLevelID; }
    void SetPreviousLevelID(int32_t previousLevelID) override {
        Record().previousLevelID = previousLevelID;
    }
    void SetLastRandomLevelID(int32_t lastRandomLevelID) override {
        Record().lastRandomLevelID = lastRandomLevelID;
    }
    bool IsFirstPlay() override { return Record().isFirstPlay; }
    void SetIsFirstPlay() override { Record().isFirstPlay = false; }
    const std::vector<LevelOrderIndex>& GetLevelOrderFromSaveData() override {
        return Record().levelOrder;
    }
    int32_t GetLastRandomLevelID() override { return Record().lastRandomLevelID; }
    int32_t GetLastLevelID() override { return Record().lastLevelID; }
    int32_t GetPreviousLevelID() override { return Record().previousLevelID; }
    const std::vector<int32_t>& GetNewOrOrderChangedLevels() override {
        return Record().newOrOrderChangedLevels;
    }
    int32_t GetLevelCounter() override { return Record().levelCounter; }
    void IncreaseLevelCounter() override;
    bool IsLevelCompleted(int32_t levelID) override;
    void AddLevelToCompletedLevels(int32_t levelID) override;
    void ClearNewOrOrderChangedLevelsFromSaveData() override {
        Record().newOrOrderChangedLevels.clear();
    }
    void RemoveLevelFromNewOrOrderChangedLevels(int32_t levelID) override;
    void SaveData() override;

private:
    // The live save store's record. Without a store in the scene, a stand-in record that is never
    // written (and a logged line), so that the level flow still runs.
    SaveState& Record();

    SaveState _unsavedRecord;
    bool _reportedMissingStore = false;
};
