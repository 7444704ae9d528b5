/*
 * Holds the screen's size, density and safe area in one state shared by the whole program. Set the
 * size before the safe area: SetSize resets the area to the whole screen, and SetSafeArea clips to
 * the current size. PhoneInsets and PhoneDpi only compute values, which the caller has to pass to
 * the setters.
 */
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace {
struct ScreenState {
    int width = 540;
    int height = 960;
    float dpi = 96.0f;
    Rect safeArea{0, 0, 540, 960};
};
ScreenState g_screen;
}  // namespace

int Screen::width() {
    return g_screen.width;
}
int Screen::height() {
    return g_screen.height;
}
float Screen::dpi() {
    return g_screen.dpi;
}
Rect Screen::safeArea() {
    return g_screen.safeArea;
}

void Screen::SetSize(int width, int height) {
    g_screen.width = std::max(width, 1);
    g_screen.height = std::max(height, 1);
    g_screen.safeArea = {0, 0, static_cast<float>(g_screen.width),
                         static_cast<float>(g_screen.height)};
}

void Screen::SetDpi(float dpi) {
    // Zero, negative and NaN densities fall back to 96.
    g_screen.dpi = dpi > 0.0f ? dpi : 96.0f;
}

void Screen::SetSafeArea(Rect area) {
    const float w = static_cast<float>(g_screen.width);
    const float h = static_cast<float>(g_screen.height);
    const float x0 = std::clamp(area.xMin(), 0.0f, w);
    const float y0 = std::clamp(area.yMin(), 0.0f, h);
    // The far edges are clamped from the near ones, so the size is never negative: on a 540 wide
    // screen, insets of 400 left and 300 right give x0 = 400 and x1 = 400, an empty area.
    const float x1 = std::clamp(area.xMax(), x0, w);
    const float y1 = std::clamp(area.yMax(), y0, h);
    g_screen.safeArea = Rect::MinMax(x0, y0, x1, y1);
}

void Screen::ResetToDefaults() {
    g_screen = ScreenState{};
}

void Screen::SetSafeAreaInsets(ScreenInsets insets) {
    const float w = static_cast<float>(g_screen.width);
    const float h = static_cast<float>(g_screen.height);
    SetSafeArea(Rect::MinMax(static_cast<float>(insets.left), static_cast<float>(insets.bottom),
                             w - static_cast<float>(insets.right),
                             h - static_cast<float>(insets.top)));
}

std::optional<ScreenInsets> Screen::PhoneInsets(std::string_view preset, int width) {
    if (preset != "notch")
        return std::nullopt;
    const auto scaled = [width](int atFullWidth) {
        // At 540 wide, 132 becomes 66 and 84 becomes 42.
        return static_cast<int>(std::lround(static_cast<double>(atFullWidth) * width / 1080.0));
    };
    ScreenInsets insets;
    insets.top = scaled(132);
    insets.bottom = scaled(84);
    return insets;
}

float Screen::PhoneDpi(int width, int height) {
    // A 1080 x 1920 screen gives 1080 / 2.7 = 400 in either orientation.
    const int shortSide = std::max(1, std::min(width, height));
    return static_cast<float>(shortSide) / 2.7f;
}
