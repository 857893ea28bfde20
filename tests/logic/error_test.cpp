/*
 * Checks that wrapping an error puts the new message in front of its chain.
 */
#include "support/error.h"

#include <gtest/gtest.h>

TEST(ErrorValue, OneLineFormJoinsTheChainOutermostFirst) {
    EXPECT_EQ(vl::Error("A").line(), "A");
    EXPECT_EQ(vl::Error("A", {"B", "C"}).line(), "A: B: C");
    EXPECT_EQ(vl::Error("B", {"C"}).wrapped("A").line(), "A: B: C");
}
