#pragma once
// A prefs store kept in one JSON file, prefs.json, in a data directory (by default the player's
// XDG data home: $XDG_DATA_HOME/tracklayer, or ~/.local/share/tracklayer).
//
// Flush is atomic: the values go to a temporary file beside the store, which is synced to disk,
// renamed over the store and followed by a sync of the directory. A crash or power loss at any
// moment leaves either the old file or the new one.
//
// An interrupted flush leaves its temporary file, prefs.json.tmp-<pid of the writer>. A store
// opened to write removes those whose writer no longer runs and those older than the store file
// (a later flush won over them); a live writer's newer file is never touched.
//
// A file that cannot be read is never overwritten: it is moved aside to
// prefs.json.corrupt-<UTC time>, a line is logged, and the store starts empty.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/PrefsStore.h"
#include "platform/file/PrefsText.h"

class FilePrefsStore final : public MapPrefsStore {
public:
    // Moments of a flush at which a test can stop it, as if the process died there.
    enum class FlushStage { HalfWritten, Written, Synced, Renamed };

    // How the store treats its file: the game writes; a tool that only looks (`save show`) reads,
    // leaves an unreadable file where it is, and refuses to flush.
    enum class Access { ReadWrite, ReadOnly };

    // Reads the store of `directory` if it exists; the directory is created at the first flush.
    explicit FilePrefsStore(std::filesystem::path directory, Access access = Access::ReadWrite);
    // $XDG_DATA_HOME/tracklayer when that is an absolute path, otherwise
    // $HOME/.local/share/tracklayer.
    static std::filesystem::path DefaultDirectory();
    static constexpr const char* kFileName = "prefs.json";

    // --- PrefsStore
    bool Flush() override;
    std::string Describe() const override { return _file.string(); }

    // --- files
    const std::filesystem::path& file() const { return _file; }
    // Removes the stale temporary files of interrupted flushes (done when the store opens to
    // write); returns how many.
    int RemoveStaleTemporaryFiles();
    const std::filesystem::path& directory() const { return _directory; }

    // --- fault injection, for tests
    // `crashAt` is asked at each stage; when it returns true the flush stops there and returns
    // false, leaving the files as a crash would (the temporary file is not removed).
    void SetCrashPoint(std::function<bool(FlushStage)> crashAt) { _crashAt = std::move(crashAt); }

private:
    void Read();
    void MoveAside(const std::string& reason);
    bool Crashes(FlushStage stage) const { return _crashAt && _crashAt(stage); }
    bool Fail(const char* step, const std::filesystem::path& path, int error);

    std::filesystem::path _directory;
    std::filesystem::path _file;
    std::function<bool(FlushStage)> _crashAt;
    Access _access;
};

// Installs a file-backed store over `directory` into `engine` and returns it.
std::shared_ptr<FilePrefsStore> InstallFilePrefsStore(Engine& engine,
                                                      std::filesystem::path directory);
