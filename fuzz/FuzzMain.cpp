// One libFuzzer executable per target: FUZZ_TARGET names it (see FuzzTargets.h).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzTargets.h"
#include "JsonMutator.h"

namespace {
// Searches the table by name on the first call and keeps the pointer, which stays valid because
// the table is a static that is not changed. A name missing from the table stops the process at
// once instead of fuzzing nothing.
const FuzzTarget& Target() {
    static const FuzzTarget* target = [] {
        for (const FuzzTarget& t : FuzzTargets()) {
            if (t.name == FUZZ_TARGET)
                return &t;
        }
        std::fprintf(stderr, "no fuzz target named %s\n", FUZZ_TARGET);
        std::abort();
    }();
    return *target;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Target().run(data, size);
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    // Inputs that are not JSON go to libFuzzer's own mutator.
    if (!Target().json)
        return LLVMFuzzerMutate(data, size, maxSize);
    return MutateJson(data, size, maxSize, seed, Target().jsonOffset);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
                                            const uint8_t* data2, size_t size2, uint8_t* out,
                                            size_t maxOutSize, unsigned int seed) {
    // A result of 0 tells libFuzzer that no crossed input was made.
    if (!Target().json)
        return 0;
    return CrossOverJson(data1, size1, data2, size2, out, maxOutSize, seed, Target().jsonOffset);
}
