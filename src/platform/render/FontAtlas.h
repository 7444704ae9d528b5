#pragma once
// A bitmap font baked once from a TrueType file: glyph coverage in one square atlas, and the
// layout of a line of UTF-8 text as textured quads. Characters outside Latin-1 are skipped. A
// small block of full coverage in a corner serves untextured shapes, so text and flat shapes
// share one texture and one draw call.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FontAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 224;  // up to U+00FF

    // A glyph quad in pixels of the baked size, y growing downwards from the baseline, and its
    // atlas coordinates.
    struct Quad {
        float x0, y0, x1, y1;
        float s0, t0, s1, t1;
    };

    // --- loading
    // False (and `error` set) if the file cannot be read or holds no usable font.
    bool Load(const std::string& ttfPath, float pixelHeight, std::string* error);
    bool loaded() const { return !_pixels.empty(); }

    // --- the atlas
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    float pixelHeight() const { return _pixelHeight; }
    // Atlas coordinates of a texel of full coverage.
    float solidU() const { return _solidUv; }
    float solidV() const { return _solidUv; }

    // --- layout
    // Width of one line in baked pixels.
    float Measure(std::string_view utf8) const;
    // Appends the quads of one line starting at x = 0 on the baseline y = 0.
    void Layout(std::string_view utf8, std::vector<Quad>& out) const;
    // Height above the baseline of capital letters, in baked pixels; for centring lines.
    float ascent() const { return _ascent; }

    // The font every build ships with (fonts-dejavu-core).
    static const char* DefaultPath();

private:
    struct Baked {
        uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    std::vector<uint8_t> _pixels;
    std::array<Baked, kCharCount> _glyphs{};
    float _pixelHeight = 0.0f;
    float _ascent = 0.0f;
    float _solidUv = 0.0f;
};
