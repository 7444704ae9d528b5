/*
 * Loads the preferences from one storage item at construction and writes them back as one text on
 * Flush; in between they live in _values. Text that does not parse is copied under a free name and
 * the store starts empty.
 */
#include "platform/web/WebPrefsStore.h"

#include "platform/Log.h"

WebPrefsStore::WebPrefsStore(std::shared_ptr<WebStorage> storage, std::string stamp)
    : _storage(std::move(storage)) {
    const std::optional<std::string> text = _storage->GetItem(kItemName);
    // No item yet is a normal first start, so nothing is logged.
    if (!text)
        return;
    std::string why;
    if (std::optional<PrefsValues> values = PrefsFromText(*text, &why)) {
        _values = std::move(*values);
        return;
    }
    std::string aside = std::string(kItemName) + ".corrupt-" + stamp;
    // Looks for a name not yet taken: after "-T" for a stamp T it tries "-T-2", then "-T-3".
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

bool WebPrefsStore::Flush() {
    // _values is untouched by a refusal, so a later Flush can try again.
    if (_storage->SetItem(kItemName, PrefsToText(_values)))
        return true;
    Log::Errorf("Could not save preferences to {}: the browser refused (storage full or off)",
                Describe());
    return false;
}

std::string WebPrefsStore::Describe() const {
    return std::string("the browser's local storage, item ") + kItemName;
}
