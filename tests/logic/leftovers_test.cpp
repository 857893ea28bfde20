/*
 * Checks the names given to files that are moved aside or newly written, and the test that later
 * recognises them as leftovers by the marker ".eski-".
 */
#include "install/leftovers.h"

#include <gtest/gtest.h>

namespace {

TEST(Leftovers, AsideNameCarriesTheMillisecondsSince1970) {
    EXPECT_EQ(vl::aside_file_name("velmoranth-tray.exe", 1500), "velmoranth-tray.exe.eski-1500");
    EXPECT_EQ(vl::aside_file_name("velmoranth-tray.exe", 1766361600123),
              "velmoranth-tray.exe.eski-1766361600123");
    // A negative time is raised to 0, so no second minus sign enters the name.
    EXPECT_EQ(vl::aside_file_name("a.exe", -5), "a.exe.eski-0");  // clock before 1970
    EXPECT_EQ(vl::aside_file_name("", 7), ".eski-7");
}

// The ending is a word where aside names have a number, so the two cannot clash.
TEST(Leftovers, NewBytesAreWrittenUnderANameThatIsALeftover) {
    EXPECT_EQ(vl::new_file_name("Velmoranth.exe"), "Velmoranth.exe.eski-yeni");
    EXPECT_TRUE(vl::is_leftover_name(vl::new_file_name("velmoranth-tray.exe")));
    EXPECT_NE(vl::new_file_name("a.exe"), vl::aside_file_name("a.exe", 0));
}

// The marker may stand anywhere in the name, but its letters and hyphen must match exactly.
TEST(Leftovers, OnlyTheExactMarkerCounts) {
    struct Case {
        const char* name;
        bool leftover;
    };
    const Case cases[] = {
        {"velmoranth-tray.exe.eski-1", true},
        {"notes.eski-txt", true},
        {".eski-", true},
        {"velmoranth-tray.exe.ESKI-1", false},
        {"velmoranth-tray.exe.eski1", false},
        {"velmoranth-tray.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(vl::is_leftover_name(c.name), c.leftover) << c.name;
}

}  // namespace
