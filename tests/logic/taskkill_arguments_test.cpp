#include "install/taskkill_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tray and the session agent by image name alone; the other manager copies by image name
// with this process's own id filtered out. No session filter: the program files are shared by
// every session, so a copy in any session would keep them in use.
TEST(TaskkillArguments, ImageStopsAndTheOtherCopiesFilter) {
    EXPECT_EQ(vl::taskkill_image_arguments("velmoranth-tray.exe"),
              (std::vector<std::string>{"/F", "/IM", "velmoranth-tray.exe"}));
    EXPECT_EQ(vl::taskkill_others_arguments("Velmoranth.exe", 4120),
              (std::vector<std::string>{"/F", "/FI", "IMAGENAME eq Velmoranth.exe", "/FI",
                                        "PID ne 4120"}));
}
