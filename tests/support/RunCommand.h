#pragma once
// Runs the built tracklayer executable (or any shell command) and captures its exit code and its
// combined output, for tests of the command line.
#include <sys/wait.h>

#include <array>
#include <cstdio>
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
