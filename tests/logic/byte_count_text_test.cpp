#include "support/byte_count_text.h"

#include <gtest/gtest.h>

#include <utility>

TEST(ByteCountText, WholeKbAndMbOtherwiseBytes) {
    const std::pair<std::size_t, const char*> cases[] = {
        {65536, "64 KB"}, {16u << 20, "16 MB"},          {256u << 20, "256 MB"}, {1024, "1 KB"},
        {3072, "3 KB"},   {1536, "1536 bayt"},           {1000, "1000 bayt"},    {0, "0 bayt"},
        {1, "1 bayt"},    {(1u << 20) + 1024, "1025 KB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(vl::byte_count_text(bytes), text);
}
