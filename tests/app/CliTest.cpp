// The tracklayer executable as a user runs it.
#include <gtest/gtest.h>

#include <string>

#include "RunCommand.h"

TEST(Cli, SimRunsTheFirstSceneHeadless) {
    const CommandResult r = RunTracklayer("sim --frames 600");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("ran 600 frames"), std::string::npos) << r.output;
}

TEST(Cli, HelpAndBadArguments) {
    struct Case {
        const char* args;
        int exitCode;
        const char* mentions;
    };
    const Case cases[] = {
        {"--help", 0, "sim"},
        {"sim --help", 0, "--frames"},
        {"sim --frames", 2, "needs a value"},
        {"sim --frames ten", 2, "needs a number"},
        {"sim --bogus", 2, "unknown argument"},
        {"nonsense", 2, "unknown command"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTracklayer(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
}
