/*
 * Keeps preferences in one file: the constructor loads it into _values and Flush writes _values
 * back. A flush writes a temporary file named after the process, syncs it, renames it over the
 * real file and then syncs the directory, so an interruption leaves either the old file or the new
 * one under the real name. Opening for read and write first clears temporary files that earlier
 * flushes left behind. A file that cannot be read or parsed is renamed aside, and _values stays as
 * it was. Read-only access changes nothing on disk.
 */
#include "platform/file/FilePrefsStore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/file/PrefsText.h"

namespace fs = std::filesystem;

namespace {
// write may take fewer bytes than asked, so this loops: if 6 of 10 bytes go through, the next call
// starts at data + 6 with 4 left. A signal before any byte is written only causes a retry. On
// failure errno is left for the caller to report.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens the directory itself, because syncing a file does not cover the directory entry that names
// it.
bool SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

// _file is built from _directory, which must therefore be initialised first.
FilePrefsStore::FilePrefsStore(fs::path directory, Access access)
    : _directory(std::move(directory)), _file(_directory / kFileName), _access(access) {
    if (_access == Access::ReadWrite)
        RemoveStaleTemporaryFiles();
    Read();
}

int FilePrefsStore::RemoveStaleTemporaryFiles() {
    const std::string prefix = std::string(kFileName) + ".tmp-";
    std::error_code ec;
    // With no store file yet, this fails and haveStore is false, so only the check for a vanished
    // writer can remove anything.
    const auto storeTime = fs::last_write_time(_file, ec);
    const bool haveStore = !ec;
    int removed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(_directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        const auto [end, parsed] =
            std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        // The whole suffix must be a positive number: "41" passes, while "41x" stops parsing early
        // and is skipped.
        if (parsed != std::errc() || end != digits.data() + digits.size() || pid <= 0)
            continue;  // not a name this store writes
        std::error_code fileError;
        if (!entry.is_regular_file(fileError))
            continue;
        // A writer that still runs may be about to rename its file; one that is gone never will.
        // A file older than the store lost its race to a later flush, whoever wrote it.
        const bool writerGone = ::kill(pid, 0) != 0 && errno == ESRCH;
        // A failed time lookup must not count as old, so fileError is tested after the call that
        // sets it.
        const bool olderThanStore =
            haveStore && entry.last_write_time(fileError) < storeTime && !fileError;
        if (!writerGone && !olderThanStore)
            continue;
        if (fs::remove(entry.path(), fileError))
            ++removed;
    }
    if (removed > 0) {
        Log::Infof("Removed {} temporary file{} left by interrupted saves in {}", removed,
                   removed == 1 ? "" : "s", _directory.string());
    }
    return removed;
}

fs::path FilePrefsStore::DefaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored: "/data" gives "/data/tracklayer", but "data" falls
    // through to HOME.
    if (xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "tracklayer";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / "tracklayer";
    // No home at all (a bare service account): keep the data beside where we run.
    return fs::current_path() / ".tracklayer";
}

void FilePrefsStore::Read() {
    std::error_code ec;
    // A missing file is the normal first run: nothing is logged or moved.
    if (!fs::exists(_file, ec))
        return;
    std::ifstream in(_file, std::ios::binary);
    if (!in) {
        MoveAside(std::strerror(errno));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    std::optional<PrefsValues> values = PrefsFromText(text.str(), &why);
    if (!values) {
        MoveAside(why);
        return;
    }
    // Assigned only after the whole text has parsed, so a bad file never leaves partial values.
    _values = std::move(*values);
}

void FilePrefsStore::MoveAside(const std::string& reason) {
    if (_access == Access::ReadOnly) {
        Log::Errorf("Prefs file {} could not be read ({}); left as it is", _file.string(), reason);
        return;
    }
    fs::path aside = _file;
    aside += ".corrupt-" + PrefsStamp();
    std::error_code ec;
    // Never overwrites an earlier file set aside: a taken name is retried with "-2", then "-3" and
    // so on.
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = _file;
        aside += ".corrupt-" + PrefsStamp() + "-" + std::to_string(n);
    }
    fs::rename(_file, aside, ec);
    if (ec) {
        Log::Errorf("Prefs file {} could not be read ({}) nor moved aside ({}); starting empty",
                    _file.string(), reason, ec.message());
        return;
    }
    Log::Errorf("Prefs file {} could not be read ({}); moved it to {} and started empty",
                _file.string(), reason, aside.string());
}

// Returns false so that Flush can log and leave in one statement. The error code is a parameter
// because cleanup calls may change errno first.
bool FilePrefsStore::Fail(const char* step, const fs::path& path, int error) {
    Log::Errorf("Could not save preferences to {}: {} {}: {}", _file.string(), step, path.string(),
                std::strerror(error));
    return false;
}

bool FilePrefsStore::Flush() {
    if (_access == Access::ReadOnly) {
        Log::Errorf("Prefs file {} was opened only to read; nothing written", _file.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(_directory, ec);
    if (ec)
        return Fail("creating", _directory, ec.value());

    const std::string text = PrefsToText(_values);

    fs::path temp = _file;
    temp += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail("creating", temp, errno);
    // Writing in two parts gives the HalfWritten stage a point with incomplete text on disk: 101
    // bytes split into 50 and 51.
    const size_t half = text.size() / 2;
    if (!WriteAll(fd, text.data(), half)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail("writing", temp, e);
    }
    // When a stage crashes, the temporary file is deliberately not unlinked, just as a killed
    // process would leave it.
    if (Crashes(FlushStage::HalfWritten)) {
        ::close(fd);
        return false;
    }
    if (!WriteAll(fd, text.data() + half, text.size() - half)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail("writing", temp, e);
    }
    if (Crashes(FlushStage::Written)) {
        ::close(fd);
        return false;
    }
    // The data must reach the disk before the rename, or a power loss could leave the real name on
    // an incomplete file.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail("syncing", temp, e);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return Fail("closing", temp, e);
    }
    if (Crashes(FlushStage::Synced))
        return false;
    // Both paths share a directory, so the rename replaces the old file in one step and readers
    // see either version whole.
    if (::rename(temp.c_str(), _file.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return Fail("renaming", temp, e);
    }
    if (Crashes(FlushStage::Renamed))
        return false;
    // The rename is only durable once the directory entry is on disk.
    if (!SyncDirectory(_directory))
        return Fail("syncing", _directory, errno);
    return true;
}

std::shared_ptr<FilePrefsStore> InstallFilePrefsStore(Engine& engine, fs::path directory) {
    // Construction already reads the file, so the values are loaded before the engine receives the
    // store.
    auto store = std::make_shared<FilePrefsStore>(std::move(directory));
    InstallPrefsStore(engine, store);
    return store;
}
