#include "platform/web/WebPrefsStore.h"

#include "platform/Log.h"

WebPrefsStore::WebPrefsStore(std::shared_ptr<WebStorage> storage, std::string stamp)
    : _storage(std::move(storage)) {
    const std::optional<std::string> text = _storage->GetItem(kItemName);
    if (!text)
        return;
    std::string why;
    if (std::optional<PrefsValues> values = PrefsFromText(*text, &why)) {
        _values = std::move(*values);
        return;
    }
    std::string aside = std::string(kItemName) + ".corrupt-" + stamp;
    for (int n = 2; _storage->GetItem(aside); ++n)
        aside = std::string(kItemName) + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (!_storage->SetItem(aside, *text)) {
        Log::Errorf("Stored prefs {} could not be read ({}) nor copied aside; starting empty",
                    Describe(), why);
        return;
    }
    Log::Errorf("Stored prefs {} could not be read ({}); copied them to {} and started empty",
                Describe(), why, aside);
}

bool WebPrefsStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

std::optional<std::string> WebPrefsStore::GetString(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

void WebPrefsStore::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
}

void WebPrefsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end())
        _values.erase(it);
}

std::vector<std::string> WebPrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values)
        keys.push_back(key);
    return keys;
}

bool WebPrefsStore::Flush() {
    if (_storage->SetItem(kItemName, PrefsToText(_values)))
        return true;
    Log::Errorf("Could not save preferences to {}: the browser refused (storage full or off)",
                Describe());
    return false;
}

std::string WebPrefsStore::Describe() const {
    return std::string("the browser's local storage, item ") + kItemName;
}
