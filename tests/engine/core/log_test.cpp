// The debug log's test capture: every line with the level it was written at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace {

using engine::LogLevel;

// Writes lines through the free log functions while a LogCapture exists, then reads them back by
// level. One text written at two levels shows that the level belongs to the line and not to the
// text, and clear() drops old lines while the capture goes on recording.
TEST(LogCapture, KeepsTheLevelOfEveryLine) {
    engine::LogCapture log;
    engine::debug_log("same text");
    engine::log_warning("warned");
    engine::log_error("same text");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"same text", "warned", "same text"}));
    EXPECT_EQ(log.lines_at(LogLevel::Error), std::vector<std::string>{"same text"});
    EXPECT_EQ(log.lines_at(LogLevel::Warning), std::vector<std::string>{"warned"});
    EXPECT_TRUE(log.contains(LogLevel::Info, "same text"));
    EXPECT_FALSE(log.contains(LogLevel::Error, "warned"));
    log.clear();
    engine::debug_log("after");
    EXPECT_TRUE(log.lines_at(LogLevel::Error).empty());
    EXPECT_TRUE(log.contains(LogLevel::Info, "after"));
}

}  // namespace
