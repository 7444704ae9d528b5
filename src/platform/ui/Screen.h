#pragma once
// The screen the game is shown on: its size in pixels, its density and its safe area (the part
// not covered by notches, rounded corners or system bars). The window backend keeps these up to
// date; tests set them. Pixels count from the bottom-left corner, y up.

#include <optional>
#include <string_view>

#include "platform/ui/Rect.h"

// What covers a simulated phone screen's edges (a notch, a home bar), in pixels from each edge.
struct ScreenInsets {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool empty() const { return top == 0 && bottom == 0 && left == 0 && right == 0; }
};

namespace Screen {
int width();
int height();
// Dots per inch.
float dpi();
// In pixels; the whole screen unless a backend or test set a smaller one.
Rect safeArea();

// Sets the size and resets the safe area to the whole screen. Sizes below 1 count as 1.
void SetSize(int width, int height);
void SetDpi(float dpi);
// Clipped to the screen.
void SetSafeArea(Rect area);
// 540 x 960 at 96 dpi, safe area the whole screen.
void ResetToDefaults();

// --- simulating a phone on a desktop
// The safe area: the screen less `insets`, clipped to it.
void SetSafeAreaInsets(ScreenInsets insets);
// A phone's insets by name, for a screen `width` pixels wide (they scale with it); nullopt for an
// unknown name. "notch": a notch at the top and a home bar at the bottom, 132 and 84 pixels at
// 1080 wide.
std::optional<ScreenInsets> PhoneInsets(std::string_view preset, int width);
// The preset names PhoneInsets knows.
inline constexpr std::string_view kPhonePresets[] = {"notch"};
// The density of a phone screen of this many pixels: its short side across 2.7 inches, a
// phone's width.
float PhoneDpi(int width, int height);
}  // namespace Screen
