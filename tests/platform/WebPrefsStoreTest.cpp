/*
 * Checks a preferences store that lives in one item of browser storage: that its text is
 * interchangeable with the desktop file, that unreadable text is set aside, and that a refused
 * write loses nothing. The tests keep hold of the storage map they share with the store, so they
 * can seed an item before the store is constructed, inspect it after a flush, and open a second
 * store on the same map to see what a reload would find.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/Log.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/web/WebPrefsStore.h"
#include "support/TempDir.h"

namespace {
// The browser's storage as a map; `refuse` plays a full or switched-off storage.
class MapStorage final : public WebStorage {
public:
    std::optional<std::string> GetItem(std::string_view name) const override {
        auto it = items.find(name);
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }
    bool SetItem(std::string_view name, std::string_view value) override {
        // A refused write returns before touching the map, so the old value survives; the
        // refused-flush test compares against it.
        if (refuse)
            return false;
        items.insert_or_assign(std::string(name), std::string(value));
        return true;
    }
    std::map<std::string, std::string, std::less<>> items;
    bool refuse = false;
};

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps line endings as they are on disk, since the text is compared byte for
    // byte.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr const char* kStamp = "20270104T101500Z";
}  // namespace

TEST(WebPrefsStore, KeepsTheTextOfTheDesktopsFileSoARecordMovesEitherWay) {
    TempDir dir;
    {
        FilePrefsStore desktop(dir.path());
        desktop.SetString("save", "q2x9Lw+/AbC=");
        desktop.SetString("sound", "1");
        desktop.SetString("naïve", "line\nbreak \"quoted\"");
        ASSERT_TRUE(desktop.Flush());
    }
    const std::string fileText = ReadFile(dir.path() / FilePrefsStore::kFileName);

    auto storage = std::make_shared<MapStorage>();
    storage->items[WebPrefsStore::kItemName] = fileText;
    WebPrefsStore browser(storage, kStamp);
    // Keys come back sorted, not in the order they were set.
    EXPECT_EQ(browser.Keys(), (std::vector<std::string>{"naïve", "save", "sound"}));
    EXPECT_EQ(browser.GetString("save"), "q2x9Lw+/AbC=");
    EXPECT_EQ(browser.GetString("naïve"), "line\nbreak \"quoted\"");

    // Written back unchanged, the item is the file byte for byte; a change reaches the desktop.
    ASSERT_TRUE(browser.Flush());
    EXPECT_EQ(storage->items[WebPrefsStore::kItemName], fileText);
    browser.SetString("save", "moved");
    browser.DeleteKey("sound");
    ASSERT_TRUE(browser.Flush());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next store opens it.
    std::ofstream(dir.path() / FilePrefsStore::kFileName, std::ios::binary)
        << storage->items[WebPrefsStore::kItemName];
    FilePrefsStore back(dir.path());
    EXPECT_EQ(back.GetString("save"), "moved");
    EXPECT_FALSE(back.HasKey("sound"));
}

TEST(WebPrefsStore, AnUnreadableItemIsCopiedAsideAndTheStoreStartsEmpty) {
    // Cut-off JSON, an array where an object belongs and a number where a string belongs must all
    // fail just like plain junk.
    const char* bad[] = {"{\"save\": \"trunc", "[1, 2]", "{\"save\": 5}", "\x01garbage", ""};
    for (const char* text : bad) {
        auto storage = std::make_shared<MapStorage>();
        storage->items[WebPrefsStore::kItemName] = text;
        // A copy from an earlier failure is kept too.
        const std::string aside = std::string(WebPrefsStore::kItemName) + ".corrupt-" + kStamp;
        storage->items[aside] = "older";
        LogCapture log;
        WebPrefsStore store(storage, kStamp);
        EXPECT_TRUE(store.Keys().empty()) << text;
        // The plain copy name is taken, so the new copy gets the suffix -2 and the older one
        // stays.
        EXPECT_EQ(storage->items[aside + "-2"], text);
        EXPECT_EQ(storage->items[aside], "older");
        EXPECT_EQ(log.CountContaining("could not be read"), 1) << text;
        store.SetString("save", "fresh");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(WebPrefsStore(storage, kStamp).GetString("save"), "fresh");
    }
}

TEST(WebPrefsStore, ARefusedWriteFailsAndLeavesTheLastFlushedText) {
    auto storage = std::make_shared<MapStorage>();
    WebPrefsStore store(storage, kStamp);
    EXPECT_FALSE(store.HasKey("save"));
    store.SetString("save", "first");
    ASSERT_TRUE(store.Flush());
    const std::string flushed = storage->items[WebPrefsStore::kItemName];

    storage->refuse = true;
    store.SetString("save", "second");
    LogCapture log;
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.CountContaining("the browser refused"), 1);
    EXPECT_EQ(storage->items[WebPrefsStore::kItemName], flushed);
    EXPECT_EQ(store.GetString("save"), "second");  // still in memory for a later flush
    // Nothing is set again before this flush, so the failed one must have left the change pending.
    storage->refuse = false;
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(WebPrefsStore(storage, kStamp).GetString("save"), "second");
}
