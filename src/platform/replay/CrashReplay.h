#pragma once
// When the game dies on a signal (a bad memory access, an abort, ...) or an uncaught exception,
// writes what a recorder holds to FOLDER/crash-YYYYMMDD-HHMMSS.replay and prints its path on
// standard error, then dies as it would have. After the signal it only reads text the recorder
// keeps formatted, formats into fixed buffers and calls open(2), write(2) and close(2).
//
//     CrashReplay::Guard guard(recorder, dataFolder, "tracklayer play");
//
// The recorder must outlive the guard; the guard puts the default handlers back.

#include <filesystem>
#include <string_view>

class ReplayRecorder;

class CrashReplay {
public:
    class Guard {
    public:
        Guard(const ReplayRecorder& recorder, const std::filesystem::path& folder,
              std::string_view who);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    // Writes the crash replay now, naming `cause` ("signal 11"); for the handlers, and for a
    // test. Only the first call writes.
    static void WriteNow(const char* cause);
};
