/*
 * Moves the one in-memory SaveState to and from a single prefs string. Loading runs Decrypt and
 * then Deserialize, saving runs Serialize and then Encrypt, so the two chains must stay mirror
 * images. Setters change the record first and call Save last, and Save rewrites the whole record,
 * so a caller making several changes causes several full writes. A missing or unreadable record
 * leads to StartFresh, which writes a new record at once.
 */
#include "levels/SaveManager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include "levels/Helper.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace {
int32_t SaturatingAdd(int32_t a, int32_t b) {
    // The sum is taken in 64 bits because int32 overflow is undefined: 2147483647 + 1 becomes
    // 2147483648 and is clamped back to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}
}  // namespace

void SaveManager::OnCreated() {
    // The duplicate returns before Load, so it neither reads the record nor replaces Instance.
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
    Load();
}

void SaveManager::Load() {
    const std::optional<std::string> stored = Prefs().GetString(kSaveKey);
    if (!stored) {
        StartFresh();
        Log::Info("No save file found, creating a new one!");
        return;
    }
    try {
        state = Helper::Deserialize<SaveState>(Helper::Decrypt(*stored));
    } catch (const Helper::FormatError& e) {
        // Must run before StartFresh, whose Save overwrites the key holding the unreadable text.
        KeepAside(*stored, e.what());
        StartFresh();
    }
}

void SaveManager::StartFresh() {
    // The blank record comes first because LoadPreCreatedSaveState leaves lists, level IDs and
    // currency untouched; without it old progress would survive.
    state = SaveState();
    state.LoadPreCreatedSaveState();
    Save();
}

void SaveManager::KeepAside(const std::string& value, const std::string& reason) {
    PrefsStore& prefs = Prefs();
    std::string key = std::string(kCorruptKeyPrefix) + UtcStamp();
    // The stamp is only exact to the second, so a second record kept within the same second gets
    // the suffix "-2", the next "-3".
    for (int n = 2; prefs.HasKey(key); ++n) {
        key = std::string(kCorruptKeyPrefix) + UtcStamp() + "-" + std::to_string(n);
    }
    prefs.SetString(key, value);
    Log::Errorf(
        "The save record in {} could not be read ({}); kept it under \"{}\" and started "
        "a new one",
        prefs.Describe(), reason, key);
}

void SaveManager::Save() {
    if (preventSaving)
        return;
    PrefsStore& prefs = Prefs();
    prefs.SetString(kSaveKey, Helper::Encrypt(Helper::Serialize(state)));
    prefs.Flush();
}

void SaveManager::SavePreCreatedData() {
    // Tested before the record is touched, so with preventSaving set the values in memory stay as
    // they are too.
    if (preventSaving)
        return;
    state.LoadPreCreatedSaveState();
    Save();
}

void SaveManager::ResetSave() {
    Prefs().DeleteKey(kSaveKey);
}

int32_t SaveManager::IncreaseCurrencyAmount(int32_t amount) {
    state.currentCurrencyAmount = SaturatingAdd(state.currentCurrencyAmount, amount);
    Save();
    return state.currentCurrencyAmount;
}

void SaveManager::SetLastLevelID(int32_t id) {
    state.lastLevelID = id;
    Save();
}

void SaveManager::SetPreviousLevelID(int32_t id) {
    state.previousLevelID = id;
    Save();
}

void SaveManager::SetLastRandomLevelID(int32_t id) {
    state.lastRandomLevelID = id;
    Save();
}

void SaveManager::IncreaseLevelCounter() {
    state.levelCounter = SaturatingAdd(state.levelCounter, 1);
    Save();
}

void SaveManager::RemoveLevelFromNewOrOrderChangedLevels(int32_t levelID) {
    auto& list = state.newOrOrderChangedLevels;
    auto it = std::find(list.begin(), list.end(), levelID);
    if (it == list.end())
        return;
    list.erase(it);
    Save();
}

void SaveManager::AddLevelsToNewOrOrderChangedLevels(const std::vector<int32_t>& levelIDs) {
    for (int32_t id : levelIDs) {
        // The test sees IDs appended earlier in this loop, so repeats within levelIDs are dropped
        // too: adding {3, 3, 5} to {5} gives {5, 3}.
        if (!Contains(state.newOrOrderChangedLevels, id))
            state.newOrOrderChangedLevels.push_back(id);
    }
    Save();
}

void SaveManager::ClearNewOrOrderChangedLevels() {
    if (state.newOrOrderChangedLevels.empty())
        return;
    state.newOrOrderChangedLevels.clear();
    Save();
}

void SaveManager::SetNewLevelOrder(const std::vector<LevelOrderIndex>& levelOrder) {
    state.levelOrder.assign(levelOrder.begin(), levelOrder.end());
    Save();
}

bool SaveManager::IsLevelCompleted(int32_t levelID) const {
    return Contains(state.completedLevels, levelID);
}

void SaveManager::AddLevelToCompletedLevels(int32_t levelID) {
    if (IsLevelCompleted(levelID))
        return;
    state.completedLevels.push_back(levelID);
    Save();
}
