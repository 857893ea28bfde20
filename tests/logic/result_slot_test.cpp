/*
 * Stores twice before taking, so the second value must replace the unread first rather than queue
 * behind it.
 */
#include "support/result_slot.h"

#include <gtest/gtest.h>

#include <string>

TEST(ResultSlot, KeepsOnlyTheLatestValueAndEmptiesOnTake) {
    vl::ResultSlot<std::string> slot;
    EXPECT_FALSE(slot.take().has_value());
    slot.store("first");
    slot.store("second");
    EXPECT_EQ(slot.take(), "second");
    EXPECT_FALSE(slot.take().has_value());
}
