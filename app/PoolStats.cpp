/*
 * Reports the state of the object pools, as text drawn over the window or printed once. Both ways
 * look up PoolManager::Instance when they run and show nothing while it is null.
 */
#include "PoolStats.h"

#include <cstdio>

#include "platform/render/SpriteBatch.h"
#include "platform/sdl/SdlWindow.h"
#include "rails/PoolManager.h"

void AddPoolStatsOverlay(SdlWindow& window) {
    SdlWindow* w = &window;
    window.AddOverlayPainter([w](SpriteBatch& overlay, Vec2 size) {
        const PoolManager* pools = PoolManager::Instance.get();
        if (pools == nullptr)
            return;
        // Above the frame line, in list order from the top.
        const int count = static_cast<int>(pools->pools.size());
        char line[96];
        for (int i = 0; i < count; ++i) {
            const PoolManager::ObjectPool& p = pools->pools[static_cast<size_t>(i)];
            std::snprintf(line, sizeof(line), "[%.*s] %d copies, %d lent out",
                          static_cast<int>(Pools::GetTypeStr(p.poolType).size()),
                          Pools::GetTypeStr(p.poolType).data(), p.copyCount(), p.lentOutCount());
            // With three pools the rows are 3, 2 and 1: the first pool gets the highest number and
            // none takes row 0.
            w->DrawStatsLine(overlay, size, count - i, line);
        }
    });
}

void PrintPoolStats() {
    if (const PoolManager* pools = PoolManager::Instance.get())
        std::printf("sim: pools at the end:\n%s\n", pools->DescribePools().c_str());
}
