/*
 * Bakes a fixed range of characters into a one-channel atlas and lays out text from the stored
 * glyph boxes. Load must succeed before Measure or Layout give useful results. Both decode text
 * with the same helper and skip the same characters, so a measured width matches the pen's final
 * position in the layout.
 */
#include "platform/render/FontAtlas.h"

#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {
// Decodes one code point; malformed bytes come out as U+FFFD and are skipped by the caller.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). At least one byte is consumed per call, so the loops in Measure and
    // Layout end.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0)
        return 0xFFFD;
    // Keeps the payload bits of the lead byte. For bytes C3 A9, extra is 1, the mask is 1F and cp
    // starts at 3; adding the low six bits of A9 gives E9.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes with it as a possible new start.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}
}  // namespace

const char* FontAtlas::DefaultPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Every failure returns before a member is changed, so a failed load leaves an earlier font
// usable.
bool FontAtlas::Load(const std::string& ttfPath, float pixelHeight, std::string* error) {
    std::ifstream in(ttfPath, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        file.clear();
    if (file.empty()) {
        if (error)
            *error = "cannot read font file " + ttfPath;
        return false;
    }
    // Points into `file` rather than copying it, so the buffer must live until the last use below.
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)) == 0) {
        if (error)
            *error = "not a TrueType font: " + ttfPath;
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize, 0);
    // Zeroed, so a glyph that does not get baked keeps an empty box and no advance.
    std::array<stbtt_bakedchar, kCharCount> baked{};
    const int used = stbtt_BakeFontBitmap(file.data(), 0, pixelHeight, pixels.data(), kSize, kSize,
                                          kFirstChar, kCharCount, baked.data());
    if (used == 0) {
        if (error)
            *error = "no glyphs baked from " + ttfPath;
        return false;
    }
    for (int i = 0; i < kCharCount; ++i) {
        const auto& b = baked[static_cast<size_t>(i)];
        _glyphs[static_cast<size_t>(i)] = {b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance};
    }
    // The solid block sits in the last rows, below anything the baker fills from the top.
    for (int y = kSize - 4; y < kSize; ++y) {
        for (int x = kSize - 4; x < kSize; ++x)
            pixels[static_cast<size_t>(y) * kSize + x] = 255;
    }
    // The centre of the 4 by 4 block, 1022 / 1024, so linear filtering there reads only full
    // texels.
    _solidUv = (kSize - 2.0f) / kSize;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    int capX0 = 0, capY0 = 0, capX1 = 0, capY1 = 0;
    stbtt_GetCodepointBox(&info, 'H', &capX0, &capY0, &capX1, &capY1);
    // Uses the top of the 'H' box, scaled from font units to pixels, rather than the font's own
    // ascent.
    _ascent = static_cast<float>(capY1) * stbtt_ScaleForPixelHeight(&info, pixelHeight);
    _pixels = std::move(pixels);
    _pixelHeight = pixelHeight;
    return true;
}

float FontAtlas::Measure(std::string_view utf8) const {
    float x = 0.0f;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodePoint(utf8, i);
        if (cp < kFirstChar || cp >= kFirstChar + kCharCount)
            continue;
        x += _glyphs[cp - kFirstChar].xadvance;
    }
    return x;
}

void FontAtlas::Layout(std::string_view utf8, std::vector<Quad>& out) const {
    const float inv = 1.0f / kSize;
    float x = 0.0f;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodePoint(utf8, i);
        if (cp < kFirstChar || cp >= kFirstChar + kCharCount)
            continue;
        const Baked& g = _glyphs[cp - kFirstChar];
        // A space has an empty box: it adds no quad but still moves the pen.
        if (g.x1 > g.x0) {
            const float x0 = x + g.xoff;
            const float y0 = g.yoff;
            out.push_back({x0, y0, x0 + static_cast<float>(g.x1 - g.x0),
                           y0 + static_cast<float>(g.y1 - g.y0), g.x0 * inv, g.y0 * inv, g.x1 * inv,
                           g.y1 * inv});
        }
        x += g.xadvance;
    }
}
