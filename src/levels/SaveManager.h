#pragma once
// The save store: owns the player's SaveState and keeps it, enciphered (see Helper), under the
// key "save" of the prefs store. A scene singleton: the first live instance loads the record when
// created; a duplicate removes itself (the component only). Every level scene brings its own, so
// the record is reloaded from storage at each scene start.
//
// Operations that change the record end with Save, which writes the whole record and flushes.
// A stored record that cannot be read is kept under "save.corrupt-<UTC time>", logged, and
// replaced by a first-run record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "levels/SaveState.h"
#include "platform/SceneGraph.h"

class SaveManager : public Component {
    TL_COMPONENT(SaveManager)

    static inline Ref<SaveManager> Instance;
    static constexpr std::string_view kSaveKey = "save";
    static constexpr std::string_view kCorruptKeyPrefix = "save.corrupt-";

    // Every reader and writer works on this one record.
    SaveState state;
    // When set, nothing is written to the prefs store; the record still changes in memory.
    bool preventSaving = false;

    // --- storage
    void Load();
    void Save();
    // Resets the switches, the tutorial and first-play flags, the random level and the counter to
    // their first-run values, then writes.
    void SavePreCreatedData();
    // Deletes the stored record; the record in memory stays and the next Save writes it again.
    void ResetSave();
    void SaveSettings() { Save(); }

    // --- money
    // Returns the new amount. Saturates at the int32 range instead of wrapping.
    int32_t IncreaseCurrencyAmount(int32_t amount);

    // --- level progress
    void SetLastLevelID(int32_t id);
    void SetPreviousLevelID(int32_t id);
    void SetLastRandomLevelID(int32_t id);
    int32_t GetLastLevelID() const { return state.lastLevelID; }
    int32_t GetPreviousLevelID() const { return state.previousLevelID; }
    int32_t GetLastRandomLevelID() const { return state.lastRandomLevelID; }
    int32_t GetLevelCounter() const { return state.levelCounter; }
    void IncreaseLevelCounter();
    // Does not write: a restart before the next write still counts as a first play.
    void SetIsFirstPlay() { state.isFirstPlay = false; }
    bool IsFirstPlay() const { return state.isFirstPlay; }
    std::vector<int32_t>& GetNewOrOrderChangedLevels() { return state.newOrOrderChangedLevels; }
    std::vector<LevelOrderIndex>& GetLevelOrder() { return state.levelOrder; }
    // Writes only when the ID was in the list.
    void RemoveLevelFromNewOrOrderChangedLevels(int32_t levelID);
    // Appends the IDs not yet in the list, in order; always writes.
    void AddLevelsToNewOrOrderChangedLevels(const std::vector<int32_t>& levelIDs);
    // Writes only when the list was not empty.
    void ClearNewOrOrderChangedLevels();
    void SetNewLevelOrder(const std::vector<LevelOrderIndex>& levelOrder);
    bool IsLevelCompleted(int32_t levelID) const;
    // Writes only when the ID was not yet completed.
    void AddLevelToCompletedLevels(int32_t levelID);

protected:
    void OnCreated() override;

private:
    void StartFresh();
    void KeepAside(const std::string& value, const std::string& reason);
};
