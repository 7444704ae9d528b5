#pragma once
// The game's version, as the build sets it from the project's version in CMakeLists.txt: the one
// place it is written. Replays carry it, so that a replay of another version is noticed.
#include <string_view>

inline constexpr std::string_view kGameVersion = TRACKLAYER_VERSION;
