/*
 * Checks that preferences on disk survive restarts, interrupted saves, damaged files and failed
 * writes. Most tests fill a store in a temporary directory, flush it, and open a second store over
 * the same directory to see what a restarted game would read. Crashes are staged through
 * SetCrashPoint, either by making Flush give up at a chosen stage or by ending a forked child
 * there. Captured log entries and directory listings then show what was reported, moved aside or
 * cleaned up.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/file/FilePrefsStore.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
// A missing file also reads as "", so callers check the directory listing before they trust the
// text.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so the file is closed, and its bytes written out, before the function
// returns.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Sorted because directory_iterator gives no fixed order and callers compare against a fixed list.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied, since setenv may
    // invalidate what getenv returned; the name is kept as a bare pointer and must outlive this
    // object.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name))
            _old = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }

private:
    const char* _name;
    // Empty optional means the variable was not set, which is different from set to "": the
    // destructor unsets it in the first case and restores "" in the second.
    std::optional<std::string> _old;
};
}  // namespace

TEST(FilePrefsStore, ValuesSurviveANewStoreOverTheSameDirectory) {
    TempDir dir;
    // Neither level exists yet, so the store has to create the whole path itself.
    const fs::path nested = dir.path() / "not" / "yet";
    {
        FilePrefsStore store(nested);
        EXPECT_FALSE(store.HasKey("save"));
        store.SetString("save", "abc=");
        // A quote in the key and a newline and UTF-8 bytes in the value must come back unchanged
        // from the JSON file.
        store.SetString("quote\"key", "line\nbreak \xc3\xa9");
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        store.DeleteKey("never there");
        ASSERT_TRUE(store.Flush());
        // Leaving the block destroys the store without saving: only Flush writes, so this value
        // must be missing below.
        store.SetString("unflushed", "lost");
    }
    FilePrefsStore again(nested);
    EXPECT_EQ(again.GetString("save"), "abc=");
    EXPECT_EQ(again.GetString("quote\"key"), "line\nbreak \xc3\xa9");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_FALSE(again.HasKey("unflushed"));
    // "save" was set first but is listed second, so the keys do not come in the order they were
    // set.
    EXPECT_EQ(again.Keys(), (std::vector<std::string>{"quote\"key", "save"}));
    // Only the store itself is left behind: no temporary files.
    EXPECT_EQ(FilesIn(nested), (std::vector<fs::path>{"prefs.json"}));
}

// The switch from old to new happens at the rename. Before it the stored file is untouched; after
// it the new values count, even though Flush reports failure.
TEST(FilePrefsStore, ACrashAnywhereInAFlushLeavesTheOldOrTheNewValues) {
    struct Case {
        FilePrefsStore::FlushStage stage;
        const char* expected;  // what a restarted game reads
    };
    const Case cases[] = {
        {FilePrefsStore::FlushStage::HalfWritten, "old"},
        {FilePrefsStore::FlushStage::Written, "old"},
        {FilePrefsStore::FlushStage::Synced, "old"},
        {FilePrefsStore::FlushStage::Renamed, "new"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        {
            FilePrefsStore store(dir.path());
            store.SetString("save", "old");
            ASSERT_TRUE(store.Flush());
            store.SetString("save", "new");
            // Makes the new contents far longer than the old, so a half-written file is cut well
            // short of its end.
            store.SetString("more", std::string(4000, 'm'));
            // Returning true makes Flush stop at that stage, as if the process had died there.
            store.SetCrashPoint([&](FilePrefsStore::FlushStage s) { return s == c.stage; });
            EXPECT_FALSE(store.Flush());
        }
        // Must exist before the store opens, because the complaint about an unreadable file is
        // logged during opening.
        LogCapture log;
        FilePrefsStore restarted(dir.path());
        EXPECT_EQ(restarted.GetString("save"), c.expected) << static_cast<int>(c.stage);
        EXPECT_TRUE(log.entries().empty()) << "a crash must not leave an unreadable store";
        // The next flush still works over whatever the crash left.
        restarted.SetString("save", "after");
        EXPECT_TRUE(restarted.Flush());
        EXPECT_EQ(FilePrefsStore(dir.path()).GetString("save"), "after");
    }
}

TEST(FilePrefsStore, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // Cut-off JSON, a list instead of an object, a value that is not a string, bytes that are not
    // JSON, and an empty file. Each counts as unreadable as a whole.
    const char* bad[] = {"{\"save\": \"trunc", "[1, 2]", "{\"save\": 5}", "\x01garbage", ""};
    for (const char* text : bad) {
        TempDir dir;
        const fs::path file = dir.path() / FilePrefsStore::kFileName;
        WriteFile(file, text);
        LogCapture log;
        FilePrefsStore store(dir.path());
        EXPECT_TRUE(store.Keys().empty()) << text;
        ASSERT_EQ(log.entries().size(), 1u) << text;
        EXPECT_NE(log.entries()[0].text.find("moved it to"), std::string::npos);
        const auto files = FilesIn(dir.path());
        // The move happens on opening, before any flush: the bad file is the only one left, under
        // its new name and with its bytes intact.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(files[0].string().starts_with("prefs.json.corrupt-")) << files[0];
        EXPECT_EQ(ReadFile(dir.path() / files[0]), text);
        // A flush writes a new store and leaves the kept copy alone.
        store.SetString("save", "fresh");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
    }
}

// Read-only access turns both reactions off: the bad file is reported but not renamed, and Flush
// returns false without creating anything.
TEST(FilePrefsStore, AReadOnlyStoreLeavesAnUnreadableFileWhereItIsAndWritesNothing) {
    TempDir dir;
    const fs::path file = dir.path() / FilePrefsStore::kFileName;
    WriteFile(file, "[not a store");
    LogCapture log;
    FilePrefsStore store(dir.path(), FilePrefsStore::Access::ReadOnly);
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_EQ(log.CountContaining("left as it is"), 1);
    store.SetString("save", "fresh");
    EXPECT_FALSE(store.Flush());
    const auto files = FilesIn(dir.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadFile(file), "[not a store");
}

TEST(FilePrefsStore, AFailedFlushIsReportedAndKeepsTheStoredFile) {
    TempDir dir;
    FilePrefsStore store(dir.path() / "store");
    store.SetString("save", "v1");
    ASSERT_TRUE(store.Flush());
    // A directory squatting on the temporary file's name makes creating it fail.
    fs::path temp = store.file();
    temp += ".tmp-" + std::to_string(::getpid());
    // create_directory makes only the last level, so the first flush must already have created the
    // store's own directory.
    fs::create_directory(temp);
    store.SetString("save", "v2");
    LogCapture log;
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.CountContaining("Could not save preferences to"), 1);
    EXPECT_EQ(FilePrefsStore(dir.path() / "store").GetString("save"), "v1");
}

// A writer killed in the middle of a flush, in a child process that really dies there.
pid_t InterruptedWriter(const fs::path& dir, FilePrefsStore::FlushStage stage) {
    // The child never returns from this function; if it did, it would go on running the tests
    // alongside the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        FilePrefsStore store(dir);
        store.SetString("save", "from the killed writer");
        store.SetCrashPoint([stage](FilePrefsStore::FlushStage s) {
            if (s == stage)
                ::_exit(0);
            return false;
        });
        // Does not return when the stage is reached, because the hook ends the process inside it
        // and the temporary file stays behind.
        store.Flush();
        ::_exit(1);
    }
    // Waiting also reaps the child. Until then its pid would still exist, and the callers need a
    // writer that is gone.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(FilePrefsStore, StaleTemporaryFilesAreRemovedWhenTheStoreOpens) {
    TempDir dir;
    {
        FilePrefsStore store(dir.path());
        store.SetString("save", "kept");
        ASSERT_TRUE(store.Flush());
    }
    const fs::path file = dir.path() / FilePrefsStore::kFileName;
    auto temp = [&](long long pid) {
        fs::path p = file;
        p += ".tmp-" + std::to_string(pid);
        return p;
    };
    // Writers killed mid-flush: each leaves its file, and its process is gone (each writer's
    // own store, opening, already removes the file of the one before).
    std::vector<fs::path> dead;
    for (auto stage : {FilePrefsStore::FlushStage::HalfWritten, FilePrefsStore::FlushStage::Written,
                       FilePrefsStore::FlushStage::Synced}) {
        dead.push_back(temp(InterruptedWriter(dir.path(), stage)));
        // Checked at once, since the next writer's store removes this file when it opens.
        ASSERT_TRUE(fs::exists(dead.back()));
    }
    // A live writer (this process) mid-flush: newer than the store, so never touched.
    const fs::path live = temp(::getpid());
    WriteFile(live, "{\"save\": \"being written\"}");
    // A live pid's file older than the store: a later flush won over it.
    const fs::path beaten = temp(::getppid());
    // Written only after the killed writers have run: their stores would otherwise have removed it
    // on opening, and the count below would be off.
    WriteFile(beaten, "{}");
    fs::last_write_time(beaten, fs::last_write_time(file) - std::chrono::hours(1));
    // Names the store never writes are not its business.
    const fs::path foreign = dir.path() / "prefs.json.tmp-notes";
    // Shares the prefix, but "notes" is not a pid.
    WriteFile(foreign, "mine");

    LogCapture log;
    FilePrefsStore reopened(dir.path());
    EXPECT_EQ(reopened.GetString("save"), "kept");
    for (const fs::path& p : dead)
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_FALSE(fs::exists(beaten));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(foreign));
    // Of the three killed writers' files, the second and third writers removed the first two on
    // opening. That leaves the last one and the beaten one: 2.
    EXPECT_EQ(log.CountContaining("Removed 2 temporary files left by interrupted saves"), 1);

    // Only looking leaves everything where it is.
    const fs::path another =
        temp(InterruptedWriter(dir.path(), FilePrefsStore::FlushStage::Synced));
    // Even a dead writer's file stays when the store is opened read-only.
    FilePrefsStore looking(dir.path(), FilePrefsStore::Access::ReadOnly);
    EXPECT_TRUE(fs::exists(another));
}

TEST(FilePrefsStore, DefaultDirectoryFollowsXdgDataHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(FilePrefsStore::DefaultDirectory(), fs::path("/data/home/tracklayer"));
    }
    ScopedEnv home("HOME", "/home/player");
    // Unset, empty and relative values all fall back to HOME, as XDG base directories must be
    // absolute. The cast gives the braced list a single element type; a plain nullptr beside
    // string literals would not compile.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(FilePrefsStore::DefaultDirectory(),
                  fs::path("/home/player/.local/share/tracklayer"));
    }
}
