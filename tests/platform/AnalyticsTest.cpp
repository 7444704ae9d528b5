/*
 * Checks that initialising analytics logs exactly one line and nothing else.
 */
#include <gtest/gtest.h>

#include "platform/Analytics.h"
#include "platform/Log.h"

TEST(Analytics, InitializeLogsOneLine) {
    LogCapture log;
    Analytics::Initialize();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Analytics initialized"});
}
