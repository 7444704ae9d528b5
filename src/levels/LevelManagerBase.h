#pragma once
// Decides which level the player plays, and opens it. Holds the whole logic of the level order;
// it reaches the save record only through the abstract save-access operations, which a concrete
// manager (LevelManager) implements.
//
// The designer authors `levelOrder`. The saved order of the last run tells what an update of the
// game added, removed or moved: moved or added levels that were skipped are played first. Once the
// order has been played through ("past the end", lastRandomLevelID >= 0) levels come at random, or
// from the top again with `returnToStartWhenGameFinished`, never one of the excluded IDs.
//
// A level is opened either by activating its in-scene Level object (children of
// `levelsContainer`) or, with `useWithScenes`, by loading the scene whose build index is its ID.
//
// Level-order text: entries "ID" or "ID_Name" joined by ",", e.g. "3_Desert,5,4_Ice".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/Level.h"
#include "levels/LevelOrderIndex.h"
#include "platform/SceneGraph.h"

class LevelManagerBase : public Component {
public:
    // --- designer
    std::vector<LevelOrderIndex> levelOrder;
    // Where the Level objects are looked for; none means this object.
    Ref<SceneObject> levelsContainer;
    int32_t startLevelID = 0;
    // Development switch: always start with startLevelID.
    bool startWithStartLevel = false;
    // Levels are whole scenes, by build index.
    bool useWithScenes = false;
    bool returnToStartWhenGameFinished = false;
    // Never chosen once the order has been played through.
    std::vector<int32_t> excludedLevelIDsAfterGameFinished;

    // --- read-only state
    int32_t CurrentLevelID() const { return _currentLevelID; }
    const std::optional<std::string>& LevelOrderText() const { return _levelOrderText; }
    const std::vector<Ref<Level>>& Levels() const { return _levels; }
    const std::vector<LevelOrderIndex>& LevelOrder() const { return levelOrder; }

    // --- playing
    // At game start: compares the saved order with the authored one, decides the level and saves.
    void CheckLevelChangesAndChangeLevel(bool openLevelImmediately);
    // After a won level: records it, decides the next one and saves.
    void ChangeToNextLevel(bool changeLevelImmediately);
    virtual void OpenCurrentLevel();
    virtual void OpenCurrentLevelScene();
    void DeactivateAllLevels();

    // --- development
    void UpdateLevelOrderText(std::string newLevelOrderText) {
        _levelOrderText = std::move(newLevelOrderText);
    }
    // Rebuilds levelOrder from the level-order text. An entry that does not start with a number
    // stops the reading with a logged line; the entries before it stay. False in that case.
    virtual bool UpdateLevelOrderFromLevelOrderText();
    // Drops repeated entries from levelOrder and returns its level-order text.
    virtual std::string CreateLevelOrderText();
    // Writes the level-order text to a new LevelOrderText<N>.txt in `folder` (N one more than the
    // files of that pattern there, and never an existing file). Nothing when the order is empty.
    // Returns the file written.
    std::optional<std::filesystem::path> ExportLevelOrderAsTextFile(
        const std::filesystem::path& folder);
    void SetLevels(const std::vector<Level*>& levels);
    void SetStartWithStartLevel(bool value, int32_t levelID);
    // Plays a scene that is not a level of the order (a demo, a test scene): it becomes the
    // current level, but winning it records nothing and chooses nothing, so the saved progress
    // stays as it was and Next plays the same scene again.
    void PlaySceneOutsideOrder(int32_t sceneIndex);
    bool isPlayingOutsideOrder() const { return _playingOutsideOrder; }
    void SetReturnToStartWhenGameFinished(bool value) { returnToStartWhenGameFinished = value; }
    void SetExcludedLevelIDs(const std::vector<int32_t>& excludedLevelIds);

    // --- helpers of the algorithms
    void CheckNewlyAddedOrNotPlayedLevelsAndSave(int toIndex);
    int32_t GetRandomLevelID();
    // Any level but previousLevelID, the current one and the excluded ones.
    int32_t GetRandomLevelID(int32_t previousLevelID);
    int32_t GetFirstNonExcludedLevelID(int startIndex) const;
    static bool AreLevelOrdersEqual(const std::vector<LevelOrderIndex>& levelOrder1,
                                    const std::vector<LevelOrderIndex>& levelOrder2);
    bool OpenLastLevelIfPossible(bool openLevelImmediately,
                                 const std::vector<LevelOrderIndex>& previousLevelOrder);
    // The level at counter position, wrapping around the order (counter n + 1 is the first).
    int32_t CalculateLevelIDByModeOperation();
    int32_t GetLevelIDByLevelCounter();

    void RemapReferences(const ObjectRemap& remap) override;

protected:
    LevelManagerBase() = default;
    LevelManagerBase(const LevelManagerBase&) = default;

    // The creation step: collects the levels, builds the level-order text and, in scene mode,
    // keeps this object across scene loads.
    void OnCreated() override;

    // --- save access
    virtual void AddNewOrOrderChangedLevels(
        const std::vector<int32_t>& newOrOrderChangedLevelIDs) = 0;
    // The record gets a copy of `order`; later edits of the authored order reach it at the next
    // call.
    virtual void SetLevelOrder(const std::vector<LevelOrderIndex>& order) = 0;
    virtual void SetLastLevelID(int32_t lastLevelID) = 0;
    virtual void SetPreviousLevelID(int32_t previousLevelID) = 0;
    virtual void SetLastRandomLevelID(int32_t lastRandomLevelID) = 0;
    virtual bool IsFirstPlay() = 0;
    virtual void SetIsFirstPlay() = 0;
    virtual const std::vector<LevelOrderIndex>& GetLevelOrderFromSaveData() = 0;
    virtual int32_t GetLastRandomLevelID() = 0;
    virtual int32_t GetLastLevelID() = 0;
    virtual int32_t GetPreviousLevelID() = 0;
    virtual const std::vector<int32_t>& GetNewOrOrderChangedLevels() = 0;
    virtual int32_t GetLevelCounter() = 0;
    virtual void IncreaseLevelCounter() = 0;
    virtual bool IsLevelCompleted(int32_t levelID) = 0;
    virtual void AddLevelToCompletedLevels(int32_t levelID) = 0;
    virtual void ClearNewOrOrderChangedLevelsFromSaveData() = 0;
    virtual void RemoveLevelFromNewOrOrderChangedLevels(int32_t levelID) = 0;
    virtual void SaveData() {}

private:
    bool IsExcluded(int32_t levelID) const;
    // First position of the ID in `order`; -1 if absent.
    static int IndexOf(const std::vector<LevelOrderIndex>& order, int32_t levelID);
    int32_t LevelIDAt(int index) const { return levelOrder[static_cast<size_t>(index)].LevelID; }
    // The level at `index`, or the first non-excluded one from there when it is excluded.
    int32_t NonExcludedLevelIDAt(int index) const;
    bool CheckOrderIsNotEmpty(const char* operation) const;

    std::vector<Ref<Level>> _levels;
    int32_t _currentLevelID = 0;
    std::vector<int32_t> _tempLevelOrderForNewlyAddedOrNotPlayedLevels;
    std::vector<int32_t> _tempLevelOrderForSelectingRandomLevel;
    std::optional<std::string> _levelOrderText;
    bool _playingOutsideOrder = false;
};
