#include "support/error.h"

#include <gtest/gtest.h>

#include <utility>

TEST(ErrorValue, OneLineFormJoinsTheChainOutermostFirst) {
    EXPECT_EQ(vl::Error("A").line(), "A");
    EXPECT_EQ(vl::Error("A", {"B", "C"}).line(), "A: B: C");
    EXPECT_EQ(vl::Error("B", {"C"}).wrapped("A").line(), "A: B: C");
}

// A message that is a whole sentence loses its full stop where a cause follows, so the owner
// never reads "başlatın.: …"; the last part keeps its own.
TEST(ErrorValue, AFullStopNeverStandsBeforeTheColonOfACause) {
    const std::pair<vl::Error, const char*> cases[] = {
        {vl::Error("Yeniden başlatın.", {"Neden."}), "Yeniden başlatın: Neden."},
        {vl::Error("A.", {"B.", "C"}), "A: B: C"},
        {vl::Error("Bekleyin...", {"B"}), "Bekleyin...: B"},
        {vl::Error("Yeniden başlatın."), "Yeniden başlatın."},
        {vl::Error("B.", {"C."}).wrapped("A"), "A: B: C."}};
    for (const auto& [error, text] : cases) EXPECT_EQ(error.line(), text);
}
