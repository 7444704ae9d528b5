#pragma once
// The subcommands of the tracklayer executable. Each returns the process exit code.
#include <string_view>
#include <vector>

using Args = std::vector<std::string_view>;

int RunPlay(const Args& args);
int RunSim(const Args& args);
int RunCheck(const Args& args);
int RunDump(const Args& args);
int RunSave(const Args& args);
int RunLevels(const Args& args);
int RunReplay(const Args& args);
