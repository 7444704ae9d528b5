#pragma once
// Runs the built tracklayer executable (or any shell command) and captures its exit code and its
// combined output, for tests of the command line.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

struct CommandResult {
    int exitCode;
    std::string output;
};

inline CommandResult RunShell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {-1, "popen failed"};
    std::string out;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        out += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// `arguments` are appended to the path of the tracklayer binary as they stand.
inline CommandResult RunTracklayer(const std::string& arguments) {
    return RunShell(std::string(TRACKLAYER_BINARY) + " " + arguments);
}

// Whether windowed runs can be made here (the README's test command installs xvfb-run).
inline bool CanRunWindowed() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// `tracklayer play ARGUMENTS` under a virtual X server with the software GL renderer; the exit
// code is the game's own.
// `environment` is put before the command (NAME=value ...).
inline CommandResult RunWindowed(const std::string& arguments,
                                 const std::string& serverScreen = "1080x1920x24",
                                 const std::string& environment = "") {
    constexpr const char* kExitMark = "tracklayer-exit=";
    // The GL driver and the desktop bus it loads keep allocations until exit; in a sanitizer
    // build the leak report would be theirs, so the windowed child skips it (the game's own
    // code is leak-checked by the in-process tests).
    CommandResult r = RunShell("timeout 120 xvfb-run -a -s '-screen 0 " + serverScreen +
                               "' sh -c 'env "
                               "LIBGL_ALWAYS_SOFTWARE=1 "
                               "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
                               environment + " " + std::string(TRACKLAYER_BINARY) + " play " +
                               arguments + "; echo " + kExitMark + "$?'");
    // xvfb-run's own exit code also reports trouble cleaning up its server (seen when several
    // run at once); the game's exit code is the one it printed.
    const size_t mark = r.output.rfind(kExitMark);
    if (mark != std::string::npos)
        r.exitCode = std::atoi(r.output.c_str() + mark + std::string(kExitMark).size());
    return r;
}
