// Every input in fuzz/corpus/ (the seeds and every fault the fuzzers found) through the fuzz
// targets, in the normal and the sanitizer build: a fault found once stays fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

TEST(FuzzCorpus, EveryCorpusInputRunsCleanThroughItsTarget) {
    const fs::path corpus = fs::path(TRACKLAYER_SOURCE_DIR) / "fuzz" / "corpus";
    for (const FuzzTarget& target : FuzzTargets()) {
        const fs::path folder = corpus / std::string(target.name);
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        int inputs = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().string());
            // A broken promise aborts; the sanitizer build catches memory faults.
            EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
            ++inputs;
        }
        EXPECT_GT(inputs, 0) << "no seed for " << target.name;
    }
}
