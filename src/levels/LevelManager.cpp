/*
 * Supplies LevelManagerBase with its stored state by mapping the save-access operations onto one
 * SaveState. Each operation asks Record() afresh, so it follows whichever SaveManager is running
 * at that moment. SaveData does nothing when no store runs, and the level flow then goes on
 * unsaved.
 */
#include "levels/LevelManager.h"

#include <algorithm>
#include <limits>

#include "levels/SaveManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"

void LevelManager::OnCreated() {
    LevelManagerBase::OnCreated();
    if (Instance && Instance.get() != this) {
        // Instance still names the first manager; returning here keeps the duplicate from
        // replacing it.
        Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

void LevelManager::OnFirstRun() {
    Analytics::Initialize();
}

SaveState& LevelManager::Record() {
    if (SaveManager::Instance)
        return SaveManager::Instance->state;
    // The flag keeps the log to one line, as Record() runs many times in a single level change.
    if (!_reportedMissingStore) {
        _reportedMissingStore = true;
        Log::Errorf("LevelManager on \"{}\": no SaveManager is running; progress is not saved",
                    sceneObject().path());
    }
    return _unsavedRecord;
}

void LevelManager::AddNewOrOrderChangedLevels(
    const std::vector<int32_t>& newOrOrderChangedLevelIDs) {
    std::vector<int32_t>& list = Record().newOrOrderChangedLevels;
    for (int32_t id : newOrOrderChangedLevelIDs) {
        if (std::find(list.begin(), list.end(), id) == list.end())
            list.push_back(id);
    }
}

void LevelManager::SetLevelOrder(const std::vector<LevelOrderIndex>& order) {
    SaveState& record = Record();
    // GetLevelOrderFromSaveData returns a reference to this same list, so a caller may pass it
    // back; then there is nothing to copy.
    if (&record.levelOrder != &order)
        record.levelOrder = order;
}

void LevelManager::IncreaseLevelCounter() {
    int32_t& counter = Record().levelCounter;
    // The counter stays at its maximum, because signed overflow is undefined behaviour.
    if (counter < std::numeric_limits<int32_t>::max())
        ++counter;
}

bool LevelManager::IsLevelCompleted(int32_t levelID) {
    const std::vector<int32_t>& list = Record().completedLevels;
    return std::find(list.begin(), list.end(), levelID) != list.end();
}

void LevelManager::AddLevelToCompletedLevels(int32_t levelID) {
    if (!IsLevelCompleted(levelID))
        Record().completedLevels.push_back(levelID);
}

void LevelManager::RemoveLevelFromNewOrOrderChangedLevels(int32_t levelID) {
    std::vector<int32_t>& list = Record().newOrOrderChangedLevels;
    auto it = std::find(list.begin(), list.end(), levelID);
    if (it != list.end())
        list.erase(it);
}

void LevelManager::SaveData() {
    if (SaveManager::Instance)
        SaveManager::Instance->Save();
}
