/*
 * Chooses which level to play from the authored order and the saved progress, then opens it as a
 * Level object, as a scene, or both. CheckLevelChangesAndChangeLevel makes the choice at start-up
 * by comparing the authored order with the saved one; ChangeToNextLevel makes it after a win. Both
 * put the result in _currentLevelID, which OpenCurrentLevel reads, and reach the saved record
 * through the save-access operations, whose changes are written by SaveData. A saved random level
 * ID of zero or more marks that play has left the first pass through the order, and both methods
 * branch on it. The order must hold an entry before a level can be chosen.
 */
#include "levels/LevelManagerBase.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/Log.h"
#include "platform/Random.h"

namespace {
bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The count itself must stay out of the result, since callers index with it. They pass the size of
// a list that has at least one entry.
int RandomIndex(size_t count) {
    return Random::Range(0, static_cast<int>(count));
}

// Decimal int32 with optional surrounding white space and a leading sign.
std::optional<int32_t> ParseLevelID(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops long digit strings before the 64-bit value can overflow. The limit is 2147483648,
        // one above INT32_MAX, so that "-2147483648" still parses; without the minus sign that
        // number fails the range check below.
        if (value > int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Splits at `separator`, dropping empty pieces.
std::vector<std::string_view> SplitNonEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        // After the last piece this becomes text.size() + 1, which ends the loop. "1,,2" split at
        // the comma gives "1" and "2".
        start = end + 1;
    }
    return pieces;
}
}  // namespace

// --- creation

void LevelManagerBase::OnCreated() {
    SceneObject& container = levelsContainer ? *levelsContainer : sceneObject();
    SetLevels(container.GetComponentsInChildren<Level>(true));
    // Called for its side effect: it removes repeated entries from levelOrder before a level is
    // chosen from it.
    CreateLevelOrderText();
    if (useWithScenes)
        KeepAcrossLoads(sceneObject());
}

void LevelManagerBase::RemapReferences(const ObjectRemap& remap) {
    remap.Apply(levelsContainer);
    for (Ref<Level>& level : _levels)
        remap.Apply(level);
}

// --- playing

void LevelManagerBase::CheckLevelChangesAndChangeLevel(bool openLevelImmediately) {
    // Cleared before the order is checked, so asking for a level of the order ends play outside it
    // even when the order is empty.
    _playingOutsideOrder = false;
    if (!CheckOrderIsNotEmpty("CheckLevelChangesAndChangeLevel"))
        return;

    // The forced start overwrites the saved last and previous levels, so later progress continues
    // from it. It opens the level even when openLevelImmediately is false, and it leaves the
    // first-play mark as it was.
    if (startWithStartLevel) {
        SetLastLevelID(startLevelID);
        SetPreviousLevelID(startLevelID);
        SetLevelOrder(levelOrder);
        SaveData();
        _currentLevelID = startLevelID;
        OpenCurrentLevel();
        return;
    }

    if (IsFirstPlay()) {
        SetIsFirstPlay();
        const int32_t first = LevelIDAt(0);
        SetLastLevelID(first);
        SetPreviousLevelID(first);
        SetLevelOrder(levelOrder);
        SaveData();
        _currentLevelID = first;
        if (openLevelImmediately)
            OpenCurrentLevel();
        return;
    }

    // A copy: the record's order is replaced at the end.
    const std::vector<LevelOrderIndex> previousOrder = GetLevelOrderFromSaveData();
    // The queue of levels still to be played is dropped on each start that gets this far. Only the
    // branches below that call CheckNewlyAddedOrNotPlayedLevelsAndSave fill it again.
    ClearNewOrOrderChangedLevelsFromSaveData();

    // With the same IDs in the same order, the saved last level is reopened whatever
    // openLevelImmediately says. If random levels were being played, this goes back to
    // lastLevelID, not to the last random one.
    if (AreLevelOrdersEqual(levelOrder, previousOrder)) {
        _currentLevelID = GetLastLevelID();
        SaveData();
        OpenCurrentLevel();
        return;
    }

    const int32_t lastRandom = GetLastRandomLevelID();
    // True means that the last level kept its position and is already chosen, and opened if asked,
    // so only the new order is left to store.
    if (!OpenLastLevelIfPossible(openLevelImmediately, previousOrder)) {
        const auto orderLength = static_cast<int64_t>(levelOrder.size());
        if (lastRandom < 0) {
            if (!returnToStartWhenGameFinished) {
                const int32_t last = GetLastLevelID();
                const int lastIndex = IndexOf(levelOrder, last);
                // The last level is still in the order but has moved, so it stays current and the
                // unplayed levels now ahead of it are queued. Example: the order 1,2,3 becomes
                // 1,4,2,3 with last level 2 and only level 1 completed. Level 4 is queued, level 2
                // is played, and ChangeToNextLevel then takes 4.
                if (lastIndex >= 0) {
                    CheckNewlyAddedOrNotPlayedLevelsAndSave(lastIndex);
                    _currentLevelID = last;
                } else {
                    // The last level was removed, so there is no position to stop at and the whole
                    // order is searched for unplayed levels.
                    CheckNewlyAddedOrNotPlayedLevelsAndSave(-1);
                    if (!_tempLevelOrderForNewlyAddedOrNotPlayedLevels.empty()) {
                        _currentLevelID = _tempLevelOrderForNewlyAddedOrNotPlayedLevels.front();
                        SetLastLevelID(_currentLevelID);
                    } else {
                        _currentLevelID = GetRandomLevelID();
                        // Storing a random ID switches later calls to the random branches.
                        // lastLevelID keeps the removed level's ID.
                        SetLastRandomLevelID(_currentLevelID);
                    }
                }
            } else {
                // The level counter counts from 1. While it is within the order it names a
                // position directly; beyond that it wraps round.
                _currentLevelID = orderLength < GetLevelCounter()
                                      ? CalculateLevelIDByModeOperation()
                                      : GetLevelIDByLevelCounter();
            }
        } else {
            int32_t level = 0;
            if (!returnToStartWhenGameFinished) {
                // Levels not yet played come before repeats, even after random play has begun. If
                // there are none, the random level last played is kept as long as the order still
                // has it.
                CheckNewlyAddedOrNotPlayedLevelsAndSave(-1);
                if (!_tempLevelOrderForNewlyAddedOrNotPlayedLevels.empty()) {
                    level = _tempLevelOrderForNewlyAddedOrNotPlayedLevels.front();
                } else if (IndexOf(levelOrder, lastRandom) >= 0) {
                    level = lastRandom;
                } else if (excludedLevelIDsAfterGameFinished.empty()) {
                    level = LevelIDAt(RandomIndex(levelOrder.size()));
                } else {
                    level = GetRandomLevelID();
                }
            } else if (!previousOrder.empty() && levelOrder.size() >= previousOrder.size()) {
                const int previousLength = static_cast<int>(previousOrder.size());
                // Wraps by the old length, so an order that grew does not shift the player's place
                // in the cycle. With counter 7 and lengths 5 before and 6 now, 7 % 5 - 1 gives
                // index 1, where the new length would give 0. The index stays below the old
                // length, so it also fits the new order.
                int index = GetLevelCounter() % previousLength - 1;
                if (index < 0)
                    index = previousLength - 1;
                level = NonExcludedLevelIDAt(index);
            } else {
                level = orderLength < GetLevelCounter() ? CalculateLevelIDByModeOperation()
                                                        : GetLevelIDByLevelCounter();
            }
            _currentLevelID = level;
            SetLastRandomLevelID(level);
        }
        if (openLevelImmediately)
            OpenCurrentLevel();
    }

    // Stored last, because the comparison above needs the old order. From here on, a restart with
    // the same order takes the equal-orders branch.
    SetLevelOrder(levelOrder);
    SaveData();
}

void LevelManagerBase::ChangeToNextLevel(bool changeLevelImmediately) {
    if (_playingOutsideOrder) {
        // A win outside the order replays the same scene and touches neither the counter nor the
        // record.
        if (changeLevelImmediately)
            OpenCurrentLevel();
        return;
    }
    if (!CheckOrderIsNotEmpty("ChangeToNextLevel"))
        return;

    IncreaseLevelCounter();
    // The level just won is marked complete and leaves the queue before the queue is copied below;
    // otherwise it could be chosen again at once.
    AddLevelToCompletedLevels(_currentLevelID);
    RemoveLevelFromNewOrOrderChangedLevels(_currentLevelID);
    SaveData();

    const int32_t lastRandom = GetLastRandomLevelID();
    // Read before SetPreviousLevelID replaces it, so that a random pick can avoid the level before
    // the current one as well as the current one.
    const int32_t previous = GetPreviousLevelID();
    const std::vector<int32_t> pending = GetNewOrOrderChangedLevels();
    const bool hasExclusions = !excludedLevelIDsAfterGameFinished.empty();
    const bool currentIsLast = _currentLevelID == levelOrder.back().LevelID;

    // Play has already left the first pass. With returnToStartWhenGameFinished it cycles through
    // the order, now skipping excluded levels; otherwise it takes queued levels first and random
    // ones after them.
    if (lastRandom >= 0) {
        SetPreviousLevelID(_currentLevelID);
        int32_t next = 0;
        if (returnToStartWhenGameFinished) {
            if (currentIsLast) {
                next = hasExclusions ? GetFirstNonExcludedLevelID(0) : LevelIDAt(0);
            } else {
                // A current level that is missing from the order gives -1, so i + 1 restarts at
                // the first entry. The current level is not the last one here, so i + 1 stays
                // inside the order.
                const int i = IndexOf(levelOrder, _currentLevelID);
                next = hasExclusions ? GetFirstNonExcludedLevelID(i + 1) : LevelIDAt(i + 1);
            }
            _currentLevelID = next;
            SetLastRandomLevelID(next);
            SetLastLevelID(next);
        } else {
            // lastLevelID stays: a restart with an unchanged order reopens it.
            next = !pending.empty() ? pending.front() : GetRandomLevelID(_currentLevelID);
            _currentLevelID = next;
            SetLastRandomLevelID(next);
        }
    } else if (!pending.empty()) {
        SetPreviousLevelID(_currentLevelID);
        _currentLevelID = pending.front();
        SetLastLevelID(_currentLevelID);
    } else if (currentIsLast) {
        SetPreviousLevelID(_currentLevelID);
        if (returnToStartWhenGameFinished) {
            _currentLevelID = hasExclusions ? GetFirstNonExcludedLevelID(0) : LevelIDAt(0);
            SetLastLevelID(_currentLevelID);
            // This marks the first pass as finished although the level is not random: the next
            // call sees an ID of zero or more and takes the cycling branch, where exclusions
            // apply.
            SetLastRandomLevelID(_currentLevelID);
        } else {
            _currentLevelID = GetRandomLevelID(previous);
            SetLastRandomLevelID(_currentLevelID);
        }
    } else {
        const int i = IndexOf(levelOrder, _currentLevelID);
        SetPreviousLevelID(_currentLevelID);
        if (returnToStartWhenGameFinished) {
            // In this mode the first pass goes strictly by position and looks at neither
            // completion nor exclusions.
            _currentLevelID = LevelIDAt(i + 1);
            SetLastLevelID(_currentLevelID);
        } else {
            // Completed levels further on are skipped, which matters after a queued level was
            // played out of turn. In the order 1,4,2,3 with 1, 4 and 2 completed, finishing 4
            // leads to 3. If nothing unplayed follows, random play begins.
            int next = -1;
            for (int j = i + 1; j < static_cast<int>(levelOrder.size()); ++j) {
                if (!IsLevelCompleted(LevelIDAt(j))) {
                    next = j;
                    break;
                }
            }
            if (next >= 0) {
                _currentLevelID = LevelIDAt(next);
                SetLastLevelID(_currentLevelID);
            } else {
                _currentLevelID = GetRandomLevelID(previous);
                SetLastRandomLevelID(_currentLevelID);
            }
        }
    }

    // The first save recorded the win; this one records the level chosen next. It comes before
    // opening, so the choice is written before a scene load is requested.
    SaveData();
    if (changeLevelImmediately)
        OpenCurrentLevel();
}

// Level objects and scenes are independent ways to show a level, and both run if both are set up.
// All Level objects are switched off before the first one with a matching ID is switched on, so if
// none matches, they all stay off.
void LevelManagerBase::OpenCurrentLevel() {
    if (!_levels.empty()) {
        DeactivateAllLevels();
        auto it = std::find_if(_levels.begin(), _levels.end(), [this](const Ref<Level>& level) {
            return level && level->LevelID() == _currentLevelID;
        });
        if (it != _levels.end()) {
            (*it)->sceneObject().SetActive(true);
        } else {
            Log::Errorf("No Level object with LevelID => {} under \"{}\"", _currentLevelID,
                        sceneObject().path());
        }
    }
    if (useWithScenes)
        OpenCurrentLevelScene();
}

void LevelManagerBase::OpenCurrentLevelScene() {
    // The level ID doubles as the scene's build index. With 5 scenes in the build, ID 4 loads and
    // ID 5 is only logged.
    if (_currentLevelID < SceneManager::sceneCountInBuildSettings()) {
        SceneManager::LoadScene(_currentLevelID);
    } else {
        Log::Errorf("Current Level Is Not In The Build Settings! LevelID => {}", _currentLevelID);
    }
}

void LevelManagerBase::DeactivateAllLevels() {
    for (const Ref<Level>& level : _levels) {
        if (level)
            level->sceneObject().SetActive(false);
    }
}

// --- development

bool LevelManagerBase::UpdateLevelOrderFromLevelOrderText() {
    // Having no text counts as success and keeps the present order.
    if (!_levelOrderText || _levelOrderText->empty())
        return true;
    levelOrder.clear();
    // An exported file ends its one line with a line break, which belongs to no entry.
    std::string_view text = *_levelOrderText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    const std::vector<std::string_view> entries = SplitNonEmpty(text, ',');
    for (size_t n = 0; n < entries.size(); ++n) {
        // An entry is an ID with an optional name after an underscore: "3_Intro,5" gives level 3
        // named Intro and level 5 without a name.
        const std::vector<std::string_view> parts = SplitNonEmpty(entries[n], '_');
        const std::optional<int32_t> id = parts.empty() ? std::nullopt : ParseLevelID(parts[0]);
        if (!id) {
            Log::Errorf(
                "Level order text: entry {} \"{}\" does not start with a level ID; kept the "
                "{} entries read before it",
                n + 1, entries[n], levelOrder.size());
            return false;
        }
        // When Level objects are known, IDs without one are skipped without failing the whole
        // text. With no Level objects, as when levels are scenes only, every ID is accepted.
        if (!_levels.empty()) {
            const bool exists =
                std::any_of(_levels.begin(), _levels.end(),
                            [&](const Ref<Level>& l) { return l && l->LevelID() == *id; });
            if (!exists)
                continue;
        }
        std::optional<std::string> name;
        if (parts.size() > 1)
            name = std::string(parts[1]);
        levelOrder.emplace_back(*id, std::move(name));
    }
    return true;
}

// Also rewrites levelOrder, keeping the first of equal entries in their original sequence. The
// text is both stored, for UpdateLevelOrderFromLevelOrderText to read back, and returned.
std::string LevelManagerBase::CreateLevelOrderText() {
    std::vector<LevelOrderIndex> unique;
    unique.reserve(levelOrder.size());
    for (const LevelOrderIndex& entry : levelOrder) {
        if (std::find(unique.begin(), unique.end(), entry) == unique.end())
            unique.push_back(entry);
    }
    levelOrder = std::move(unique);

    std::string text;
    for (size_t i = 0; i < levelOrder.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(levelOrder[i].LevelID);
        if (levelOrder[i].LevelName && !levelOrder[i].LevelName->empty()) {
            text += '_';
            text += *levelOrder[i].LevelName;
        }
    }
    _levelOrderText = text;
    return text;
}

std::optional<std::filesystem::path> LevelManagerBase::ExportLevelOrderAsTextFile(
    const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    if (levelOrder.empty())
        return std::nullopt;
    std::error_code ec;
    // The result is not tested here: if the folder could not be made, opening it on the way into
    // the loop sets ec again, and the check after the loop reports that.
    fs::create_directories(folder, ec);
    int existing = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("LevelOrderText") && name.ends_with(".txt"))
            ++existing;
    }
    if (ec) {
        Log::Errorf("Cannot export the level order into {}: {}", folder.string(), ec.message());
        return std::nullopt;
    }
    // The count alone could name a file that exists when numbers have gaps; never overwrite one.
    fs::path file;
    // With files 1 and 3 present the count is 2, so the search starts at 3, finds it taken and
    // settles on 4.
    for (int n = existing + 1;; ++n) {
        file = folder / ("LevelOrderText" + std::to_string(n) + ".txt");
        if (!fs::exists(file, ec))
            break;
    }
    const std::string text = CreateLevelOrderText();
    std::ofstream out(file, std::ios::binary);
    out << text << '\n';
    // Closed before the test, so that a failure while flushing the last bytes is noticed too.
    out.close();
    if (!out) {
        Log::Errorf("Cannot write the level order to {}", file.string());
        return std::nullopt;
    }
    return file;
}

void LevelManagerBase::SetLevels(const std::vector<Level*>& levels) {
    _levels.clear();
    for (Level* level : levels)
        _levels.emplace_back(level);
}

// The setting stays on until changed, so each later CheckLevelChangesAndChangeLevel starts again
// from this level.
void LevelManagerBase::SetStartWithStartLevel(bool value, int32_t levelID) {
    startWithStartLevel = value;
    startLevelID = levelID;
}

// Only notes the scene; the caller loads it. The mark lasts until CheckLevelChangesAndChangeLevel
// clears it.
void LevelManagerBase::PlaySceneOutsideOrder(int32_t sceneIndex) {
    _playingOutsideOrder = true;
    _currentLevelID = sceneIndex;
}

void LevelManagerBase::SetExcludedLevelIDs(const std::vector<int32_t>& excludedLevelIds) {
    excludedLevelIDsAfterGameFinished.assign(excludedLevelIds.begin(), excludedLevelIds.end());
}

// --- helpers of the algorithms

void LevelManagerBase::CheckNewlyAddedOrNotPlayedLevelsAndSave(int toIndex) {
    _tempLevelOrderForNewlyAddedOrNotPlayedLevels.clear();
    const int count = static_cast<int>(levelOrder.size());
    // toIndex is exclusive, and a negative one means the whole order. With toIndex 2, the entries
    // at 0 and 1 are looked at.
    const int end = toIndex < 0 ? count : std::min(toIndex, count);
    for (int i = 0; i < end; ++i) {
        const int32_t id = LevelIDAt(i);
        if (IsExcluded(id) || IsLevelCompleted(id))
            continue;
        _tempLevelOrderForNewlyAddedOrNotPlayedLevels.push_back(id);
    }
    // The result goes out two ways: into the save record as the queue for ChangeToNextLevel, and
    // in the temporary list, which the caller reads for its first entry.
    AddNewOrOrderChangedLevels(_tempLevelOrderForNewlyAddedOrNotPlayedLevels);
}

int32_t LevelManagerBase::GetRandomLevelID() {
    _tempLevelOrderForSelectingRandomLevel.clear();
    for (const LevelOrderIndex& entry : levelOrder) {
        if (!IsExcluded(entry.LevelID))
            _tempLevelOrderForSelectingRandomLevel.push_back(entry.LevelID);
    }
    if (!_tempLevelOrderForSelectingRandomLevel.empty()) {
        const auto& candidates = _tempLevelOrderForSelectingRandomLevel;
        return candidates[static_cast<size_t>(RandomIndex(candidates.size()))];
    }
    // Reached when the exclusions cover the whole order; a level must still be returned, so they
    // are ignored.
    return LevelIDAt(RandomIndex(levelOrder.size()));
}

int32_t LevelManagerBase::GetRandomLevelID(int32_t previousLevelID) {
    _tempLevelOrderForSelectingRandomLevel.clear();
    for (const LevelOrderIndex& entry : levelOrder) {
        const int32_t id = entry.LevelID;
        if (id != previousLevelID && id != _currentLevelID && !IsExcluded(id)) {
            _tempLevelOrderForSelectingRandomLevel.push_back(id);
        }
    }
    if (!_tempLevelOrderForSelectingRandomLevel.empty()) {
        const auto& candidates = _tempLevelOrderForSelectingRandomLevel;
        return candidates[static_cast<size_t>(RandomIndex(candidates.size()))];
    }
    // Nothing is left after removing the current, previous and excluded levels. With exclusions
    // set, the previous level is replayed rather than risking an excluded one. Without them, any
    // entry may come up, the current one included: for the order 1,2 with 2 current and 1
    // previous, the pick is 1 or 2.
    if (!excludedLevelIDsAfterGameFinished.empty())
        return previousLevelID;
    return LevelIDAt(RandomIndex(levelOrder.size()));
}

int32_t LevelManagerBase::GetFirstNonExcludedLevelID(int startIndex) const {
    const int count = static_cast<int>(levelOrder.size());
    // Callers may pass one past the last entry. The first loop then does nothing and the search
    // goes on from the front. For the order 1,2,3,4 with 3 and 4 excluded, a start index of 2
    // wraps round to level 1. If all are excluded, the first entry is returned.
    const int start = std::clamp(startIndex, 0, count);
    for (int i = start; i < count; ++i) {
        if (!IsExcluded(LevelIDAt(i)))
            return LevelIDAt(i);
    }
    for (int i = 0; i < start; ++i) {
        if (!IsExcluded(LevelIDAt(i)))
            return LevelIDAt(i);
    }
    return LevelIDAt(0);
}

// Only IDs and their sequence count, so renaming a level is not a changed order. Lists of
// different length are unequal.
bool LevelManagerBase::AreLevelOrdersEqual(const std::vector<LevelOrderIndex>& levelOrder1,
                                           const std::vector<LevelOrderIndex>& levelOrder2) {
    return std::equal(
        levelOrder1.begin(), levelOrder1.end(), levelOrder2.begin(), levelOrder2.end(),
        [](const LevelOrderIndex& a, const LevelOrderIndex& b) { return a.LevelID == b.LevelID; });
}

bool LevelManagerBase::OpenLastLevelIfPossible(
    bool openLevelImmediately, const std::vector<LevelOrderIndex>& previousLevelOrder) {
    if (previousLevelOrder.empty())
        return false;
    const int32_t last = GetLastLevelID();
    const int index = IndexOf(levelOrder, last);
    // The position must match as well as the ID. Going from 1,2,3 to 1,2,4,3, last level 2 stays
    // at index 1 and continues, while last level 3 moves from 2 to 3 and is refused.
    if (index < 0 || IndexOf(previousLevelOrder, last) != index)
        return false;
    _currentLevelID = last;
    if (openLevelImmediately)
        OpenCurrentLevel();
    return true;
}

int32_t LevelManagerBase::CalculateLevelIDByModeOperation() {
    const int count = static_cast<int>(levelOrder.size());
    // Turns the counter, which starts at 1, into an index. With 5 levels, counter 7 gives index 1;
    // counter 10 gives -1, which stands for the last entry, index 4.
    int index = GetLevelCounter() % count - 1;
    if (index < 0)
        index = count - 1;
    return NonExcludedLevelIDAt(index);
}

int32_t LevelManagerBase::GetLevelIDByLevelCounter() {
    const int index = GetLevelCounter() - 1;
    // A counter below 1 (a hand-edited or damaged record) wraps like the mode operation does.
    if (index < 0 || index >= static_cast<int>(levelOrder.size())) {
        return CalculateLevelIDByModeOperation();
    }
    return NonExcludedLevelIDAt(index);
}

// --- private

bool LevelManagerBase::IsExcluded(int32_t levelID) const {
    return !excludedLevelIDsAfterGameFinished.empty() &&
           Contains(excludedLevelIDsAfterGameFinished, levelID);
}

// Gives the first match, or -1 when the ID is absent; callers rely on -1 both as a test and as the
// position before the first entry.
int LevelManagerBase::IndexOf(const std::vector<LevelOrderIndex>& order, int32_t levelID) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].LevelID == levelID)
            return static_cast<int>(i);
    }
    return -1;
}

int32_t LevelManagerBase::NonExcludedLevelIDAt(int index) const {
    const int32_t id = LevelIDAt(index);
    // The search starts at the excluded entry itself, so the next allowed level after it is taken,
    // wrapping at the end.
    return IsExcluded(id) ? GetFirstNonExcludedLevelID(index) : id;
}

// Guards the public entry points, because the helpers take the first or last entry and divide by
// the order's size without checking again.
bool LevelManagerBase::CheckOrderIsNotEmpty(const char* operation) const {
    if (!levelOrder.empty())
        return true;
    Log::Errorf("{} on \"{}\": the level order is empty, so no level can be chosen", operation,
                sceneObject().path());
    return false;
}
