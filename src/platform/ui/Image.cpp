/*
 * Keeps an image's fill within 0..1; NaN and infinities become 0.
 */
#include "platform/ui/Image.h"

#include <cmath>

void Image::SetFillAmount(float amount) {
    _fillAmount = std::isfinite(amount) ? MathF::Clamp01(amount) : 0.0f;
}
