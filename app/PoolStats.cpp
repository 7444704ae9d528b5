/*
 * Reports the object pools, either drawn over the running window or printed once after a run. Both
 * ways look up PoolManager::Instance at the moment of use and show nothing when there is none.
 */
#include "PoolStats.h"

#include <algorithm>
#include <cstdio>

#include "platform/render/SpriteBatch.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "rails/PoolManager.h"

void AddPoolStatsOverlay(SdlWindow& window) {
    // The painter runs long after this function has returned, so it holds a copy of the pointer;
    // the window must live as long as the painter does.
    SdlWindow* w = &window;
    window.AddOverlayPainter([w](SpriteBatch& overlay, Vec2 size) {
        const PoolManager* pools = PoolManager::Instance.get();
        if (pools == nullptr)
            return;
        const FontAtlas& font = w->renderer().font();
        // A window 960 high or less has scale 1; at 1920 the scale is 2, which makes the text 36
        // high and starts it at y 84.
        const float scale = std::max(1.0f, size.y / 960.0f);
        const float h = 18.0f * scale;
        float y = 42.0f * scale;
        char line[96];
        for (const PoolManager::ObjectPool& p : pools->pools) {
            // The type's text is printed by its length, and a line longer than 95 characters is
            // cut to fit the buffer.
            std::snprintf(line, sizeof(line), "[%.*s] %d copies, %d lent out",
                          static_cast<int>(Pools::GetTypeStr(p.poolType).size()),
                          Pools::GetTypeStr(p.poolType).data(), p.copyCount(), p.lentOutCount());
            // Measured at the font's own pixel height, then scaled to h; the lower limit of 1
            // keeps the division away from zero.
            const float width = font.Measure(line) * (h / std::max(1.0f, font.pixelHeight()));
            overlay.AddRect(6 * scale, y - 2 * scale, width + 12 * scale, h + 4 * scale,
                            Color(0, 0, 0, 0.55f));
            overlay.AddText(font, line, 12 * scale, y, h, Color::white());
            y += h + 6 * scale;
        }
    });
}

void PrintPoolStats() {
    if (const PoolManager* pools = PoolManager::Instance.get())
        std::printf("sim: pools at the end:\n%s\n", pools->DescribePools().c_str());
}
