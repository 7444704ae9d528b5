// tracklayer save: inspect or delete the player's saved progress.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "CommandLine.h"
#include "Commands.h"
#include "Saves.h"
#include "levels/Helper.h"
#include "levels/SaveManager.h"
#include "platform/file/FilePrefsStore.h"

namespace {
const CommandTable& SaveTable() {
    static const CommandTable table{
        "save",
        "The player's progress is one enciphered record stored under the key \"save\" in\n"
        "DIR/prefs.json.",
        {
            OnlyWith(FlagOption("--all",
                                "also delete the kept copies of unreadable records and files,\n"
                                "and every other stored value"),
                     {"reset"}),
            DataDirOption(),
        },
        {
            {"show", "print the record, deciphered, as XML", {}},
            {"reset", "delete the record: the next start is a first start", {}},
        },
        {},
    };
    return table;
}

// Keys under which unreadable records were set aside, picked out by their prefix; the live record
// is not among them unless its key has that prefix too.
std::vector<std::string> KeptCopies(const PrefsStore& store) {
    std::vector<std::string> keys;
    for (const std::string& key : store.Keys()) {
        if (key.starts_with(SaveManager::kCorruptKeyPrefix))
            keys.push_back(key);
    }
    return keys;
}

// Prints the deciphered record to stdout and all else to stderr, so the XML can be redirected
// alone. Kept copies are only mentioned and don't change the exit status.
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
        // Decrypt needs the key text that RunSave loads beforehand. It throws before printf is
        // called, so an unreadable record leaves nothing on stdout.
        std::printf("%s\n", Helper::Decrypt(*stored).c_str());
        return 0;
    } catch (const Helper::FormatError& e) {
        std::fprintf(stderr, "tracklayer save: the save record in %s cannot be read: %s\n",
                     store.file().c_str(), e.what());
        return 1;
    }
}

// The unreadable prefs files the store moved aside (prefs.json.corrupt-<time>).
std::vector<std::filesystem::path> KeptFiles(const FilePrefsStore& store) {
    std::vector<std::filesystem::path> files;
    // Built from the store's own file name: prefs.json gives the prefix "prefs.json.corrupt-".
    const std::string prefix = store.file().filename().string() + ".corrupt-";
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty range instead of an
    // exception, so a data folder not made yet means no kept files.
    for (const auto& entry : std::filesystem::directory_iterator(store.directory(), ec)) {
        if (entry.path().filename().string().starts_with(prefix))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the printed list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Having nothing to delete counts as success, with or without --all. The final "Done" line is
// printed only when each deletion and the write to disk have succeeded.
int Reset(FilePrefsStore& store, bool all) {
    if (all) {
        // Both lists are taken before anything is deleted: together they decide whether there is
        // work, and the loop below walks its own copy of the keys while the store shrinks.
        const std::vector<std::string> keys = store.Keys();
        const std::vector<std::filesystem::path> files = KeptFiles(store);
        if (keys.empty() && files.empty()) {
            std::printf("Nothing to delete: %s holds no values.\n", store.file().c_str());
            return 0;
        }
        bool ok = true;
        // One file that can't be removed does not stop the rest; ok remembers the failure for the
        // exit status. A file that has vanished meanwhile is no error to remove().
        for (const std::filesystem::path& file : files) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            if (ec) {
                std::fprintf(stderr, "tracklayer save: could not delete %s: %s\n", file.c_str(),
                             ec.message().c_str());
                ok = false;
            } else {
                std::printf("Deleted the unreadable copy %s\n", file.c_str());
            }
        }
        if (!keys.empty()) {
            std::printf("Deleting every value of %s:\n", store.file().c_str());
            for (const std::string& key : keys) {
                std::printf("  %s\n", key.c_str());
                store.DeleteKey(key);
            }
            // Flush stands first so that it runs even after a failed file removal; with the
            // operands swapped, the deleted keys would not be written out in that case.
            ok = store.Flush() && ok;
        }
        if (!ok)
            return 1;
    } else {
        // Without --all only the save record counts, so other stored values and the kept copies
        // neither prevent this message nor get deleted.
        if (!store.HasKey(SaveManager::kSaveKey)) {
            std::printf("Nothing to delete: no save record in %s.\n", store.file().c_str());
            return 0;
        }
        std::printf(
            "Deleting the save record (key \"save\": level progress, money, sound and\n"
            "haptics switches) from %s.\n",
            store.file().c_str());
        store.DeleteKey(SaveManager::kSaveKey);
        // DeleteKey alone is not taken as success: the deletion counts once Flush reports that the
        // store was written.
        if (!store.Flush())
            return 1;
    }
    std::printf("Done: the next start of the game is a first start.\n");
    return 0;
}
}  // namespace

int RunSave(const Args& args) {
    CommandLine line(SaveTable(), args);
    if (line.done())
        return line.exitCode();
    const bool show = line.action() == "show";
    // Only showing deciphers the record, so reset works even when the settings file is missing or
    // wrong. This command has no --content option, hence the form that uses the default folder.
    if (show && !LoadSaveSettings("save"))
        return 1;
    // Showing only looks: an unreadable file stays where it is for the game to deal with.
    FilePrefsStore store(DataDirectory(line), show ? FilePrefsStore::Access::ReadOnly
                                                   : FilePrefsStore::Access::ReadWrite);
    // The table allows --all only with reset, so show never has to consider it.
    return show ? Show(store) : Reset(store, line.Has("--all"));
}
