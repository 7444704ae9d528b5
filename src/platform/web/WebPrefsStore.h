#pragma once
// The prefs store of the web build: the same text as the desktop's prefs.json (PrefsText.h),
// kept as one item of the browser's storage (localStorage), so a record moves between a desktop
// and a browser by copying that text. One item is written whole, so a page closed during a flush
// leaves the old text or the new one.
//
// An item that cannot be read is never overwritten: it is copied to
// "<item>.corrupt-<UTC time>", a line is logged, and the store starts empty.
//
// The storage is behind a small interface so that the store is tested without a browser.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrefsStore.h"
#include "platform/file/PrefsText.h"

// Items of text under text names: the browser's localStorage, or a map in a test.
class WebStorage {
public:
    virtual ~WebStorage() = default;
    virtual std::optional<std::string> GetItem(std::string_view name) const = 0;
    // False when the browser refused (storage full or switched off).
    virtual bool SetItem(std::string_view name, std::string_view value) = 0;
};

class WebPrefsStore final : public MapPrefsStore {
public:
    static constexpr const char* kItemName = "tracklayer/prefs.json";

    // `stamp` names a kept unreadable copy (a UTC time, "20270104T101500Z").
    WebPrefsStore(std::shared_ptr<WebStorage> storage, std::string stamp);

    // --- PrefsStore
    bool Flush() override;
    std::string Describe() const override;

private:
    std::shared_ptr<WebStorage> _storage;
};
