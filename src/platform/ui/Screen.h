#pragma once
// The screen the game is shown on: its size in pixels, its density and its safe area (the part
// not covered by notches, rounded corners or system bars). The window backend keeps these up to
// date; tests set them. Pixels count from the bottom-left corner, y up.

#include "platform/ui/Rect.h"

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
}  // namespace Screen
