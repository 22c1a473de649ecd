/*
 * Checks that a default-constructed CStream reports a size of zero.
 */
#include <gtest/gtest.h>

#include "runtime/Support_Stream.h"

TEST(Stream, StartsEmpty) {
    CStream s;
    EXPECT_EQ(s.Size(), 0u);
}
