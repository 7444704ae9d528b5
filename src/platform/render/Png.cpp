/*
 * Checks the pixel buffer against the stated size, then passes it to stb_image_write, whose
 * implementation is compiled into this translation unit with internal linkage.
 */
#include "platform/render/Png.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    // Each factor is widened before multiplying, so 40000 x 40000 x 4 does not overflow an int. A
    // longer buffer passes; the surplus is ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error)
            *error = "no image to write";
        return false;
    }
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}
