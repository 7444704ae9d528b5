#pragma once
// Writes 8-bit RGBA pixels, top row first, as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

// False (with `error` set) if the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);
