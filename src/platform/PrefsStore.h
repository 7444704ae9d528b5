#pragma once
// The persistent key-value store: text values under text keys, kept across runs of the game.
// Changes live in memory until Flush writes them to storage.
//
// Each engine has one store, installed by the app or a test (InstallPrefsStore, or the backends'
// InstallFilePrefsStore / InstallMemoryPrefsStore); components reach it through Prefs(). The
// store is shared, so a test can keep it across engines to play a restart of the game.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Engine;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // --- values
    virtual bool HasKey(std::string_view key) const = 0;
    // Nullopt when the key is absent.
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Absent keys are ignored.
    virtual void DeleteKey(std::string_view key) = 0;
    // Every key, sorted.
    virtual std::vector<std::string> Keys() const = 0;

    // --- storage
    // Writes every value to storage; false (and a logged line) if that failed, in which case the
    // storage still holds what the previous successful flush wrote.
    virtual bool Flush() = 0;
    // Where the values are kept, for messages ("memory" for a store without storage).
    virtual std::string Describe() const = 0;
};

// The values of a store, sorted by key.
using PrefsValues = std::map<std::string, std::string, std::less<>>;

// A store whose values live in memory in a sorted map; each kind says where Flush puts them.
class MapPrefsStore : public PrefsStore {
public:
    bool HasKey(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    std::vector<std::string> Keys() const override;

protected:
    PrefsValues _values;
};

// Makes `store` the store of `engine`.
void InstallPrefsStore(Engine& engine, std::shared_ptr<PrefsStore> store);
// The store of the running engine. If none was installed, an in-memory one is installed (with a
// logged warning): progress is then lost when the game ends.
PrefsStore& Prefs();
