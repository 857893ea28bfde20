#include "install/taskkill_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every stop is limited to the installing user's session: without the filter, taskkill ends
// the trays and managers of every signed-in user.
TEST(TaskkillArguments, EveryStopCarriesTheSessionFilter) {
    EXPECT_EQ(
        vl::taskkill_image_arguments("velmoranth-tray.exe", 3),
        (std::vector<std::string>{"/F", "/FI", "SESSION eq 3", "/IM", "velmoranth-tray.exe"}));
    EXPECT_EQ(vl::taskkill_others_arguments("Velmoranth.exe", 4120, 0),
              (std::vector<std::string>{"/F", "/FI", "IMAGENAME eq Velmoranth.exe", "/FI",
                                        "PID ne 4120", "/FI", "SESSION eq 0"}));
}
