// tracklayer save: inspect or delete the player's saved progress.
#include <cstdio>
#include <string>

#include "ArgParser.h"
#include "Commands.h"
#include "Saves.h"
#include "levels/Helper.h"
#include "levels/SaveManager.h"
#include "platform/file/FilePrefsStore.h"

namespace {
void PrintHelp() {
    std::printf(
        "Usage: tracklayer save show [--data-dir DIR]\n"
        "       tracklayer save reset [--all] [--data-dir DIR]\n"
        "\n"
        "The player's progress is one enciphered record stored under the key \"save\" in\n"
        "DIR/prefs.json.\n"
        "\n"
        "  show                  print the record, deciphered, as XML\n"
        "  reset                 delete the record: the next start is a first start\n"
        "  --all                 with reset: also delete the kept copies of unreadable records\n"
        "                        and every other stored value\n"
        "%s",
        kDataDirHelp);
}

std::vector<std::string> KeptCopies(const PrefsStore& store) {
    std::vector<std::string> keys;
    for (const std::string& key : store.Keys()) {
        if (key.starts_with(SaveManager::kCorruptKeyPrefix))
            keys.push_back(key);
    }
    return keys;
}

int Show(FilePrefsStore& store) {
    for (const std::string& key : KeptCopies(store)) {
        std::fprintf(stderr, "note: an unreadable record was kept under \"%s\"\n", key.c_str());
    }
    const auto stored = store.GetString(SaveManager::kSaveKey);
    if (!stored) {
        std::fprintf(stderr, "tracklayer save: no save record in %s\n", store.file().c_str());
        return 1;
    }
    try {
        std::printf("%s\n", Helper::Decrypt(*stored).c_str());
        return 0;
    } catch (const Helper::FormatError& e) {
        std::fprintf(stderr, "tracklayer save: the save record in %s cannot be read: %s\n",
                     store.file().c_str(), e.what());
        return 1;
    }
}

int Reset(FilePrefsStore& store, bool all) {
    const std::vector<std::string> keys = all ? store.Keys() : std::vector<std::string>{};
    if (all) {
        if (keys.empty()) {
            std::printf("Nothing to delete: %s holds no values.\n", store.file().c_str());
            return 0;
        }
        std::printf("Deleting every value of %s:\n", store.file().c_str());
        for (const std::string& key : keys) {
            std::printf("  %s\n", key.c_str());
            store.DeleteKey(key);
        }
    } else {
        if (!store.HasKey(SaveManager::kSaveKey)) {
            std::printf("Nothing to delete: no save record in %s.\n", store.file().c_str());
            return 0;
        }
        std::printf(
            "Deleting the save record (key \"save\": level progress, money, sound and\n"
            "haptics switches) from %s.\n",
            store.file().c_str());
        store.DeleteKey(SaveManager::kSaveKey);
    }
    if (!store.Flush())
        return 1;
    std::printf("Done: the next start of the game is a first start.\n");
    return 0;
}
}  // namespace

int RunSave(const Args& args) {
    ArgParser p("save", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        PrintHelp();
        return 0;
    }
    const bool all = p.Flag("--all");
    const std::filesystem::path dir = DataDirectory(p);
    const bool show = p.Flag("show");
    const bool reset = p.Flag("reset");
    if (show == reset)
        p.Fail("say either 'show' or 'reset'");
    if (all && !reset)
        p.Fail("--all goes with reset");
    if (!p.Ok())
        return 2;

    if (show && !LoadSaveSettings("save"))
        return 1;
    // Showing only looks: an unreadable file stays where it is for the game to deal with.
    FilePrefsStore store(
        dir, show ? FilePrefsStore::Access::ReadOnly : FilePrefsStore::Access::ReadWrite);
    return show ? Show(store) : Reset(store, all);
}
