#include <gtest/gtest.h>

#include "runtime/Debug_Main.h"

namespace {
// The list keeps the latest lines only, in order.
TEST(DebugMessages, KeepTheLatestLines) {
    Debug_ClearMessages();
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < kMaxDebugMessages + 5; ++i) Debug_AddMessage(std::to_string(i));
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Debug_Messages().size(), kMaxDebugMessages);
    EXPECT_EQ(Debug_Messages().front(), "5");
    EXPECT_EQ(Debug_Messages().back(), std::to_string(kMaxDebugMessages + 4));
    EXPECT_EQ(printed.substr(0, 4), "0\n1\n");
    Debug_ClearMessages();
}
}  // namespace
