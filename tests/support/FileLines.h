#pragma once
// The lines of a text file (a trace, a log); none if it cannot be read.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
