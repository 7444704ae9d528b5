// The index of a handler list: after any mix of stores and erases, every stored key is found at
// its position and every erased one is not, across the table's growth and the runs of keys that
// share slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "events/HandlerIndex.h"

namespace {

using vexoEventSystem::HandlerIndex;
using vexoEventSystem::HandlerKey;

HandlerKey Key(int i) {
    HandlerKey k;
    // Receivers a component's size apart, as a scene's components are.
    k.receiver = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x10000 + 96 * i));
    k.invoke = 0x4000;
    k.operation[0] = static_cast<unsigned char>(i % 3);
    return k;
}

TEST(HandlerIndex, FindsWhatIsStoredAndNothingElseAfterAnyErasures) {
    struct Case {
        const char* order;
        int step;  // erase every step-th key, walking the keys from `first`
        int first;
    };
    const Case cases[] = {
        {"every key in order", 1, 0}, {"every other", 2, 1}, {"every fifth", 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        HandlerIndex index;
        std::map<int, int> model;
        constexpr int kKeys = 3000;
        for (int i = 0; i < kKeys; ++i) {
            index.Set(Key(i), i);
            model[i] = i;
        }
        index.Set(Key(7), 70);  // a stored key moves
        model[7] = 70;
        for (int i = c.first; i < kKeys; i += c.step) {
            index.Erase(Key(i));
            model.erase(i);
            if (i % 97 == 0) {  // check everything now and then
                for (int k = 0; k < kKeys; ++k) {
                    const auto found = model.find(k);
                    ASSERT_EQ(index.Find(Key(k)),
                              found == model.end() ? HandlerIndex::kNone : found->second)
                        << "key " << k << " after erasing " << i;
                }
            }
        }
        EXPECT_EQ(index.size(), model.size());
        index.Erase(Key(c.first));  // already gone: nothing
        EXPECT_EQ(index.size(), model.size());
        index.Clear();
        EXPECT_EQ(index.Find(Key(kKeys - 1)), HandlerIndex::kNone);
        EXPECT_EQ(index.size(), 0u);
    }
}

}  // namespace
