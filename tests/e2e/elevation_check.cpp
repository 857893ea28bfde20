// Every test of this program needs elevation; a run without it stops before the first one.
#include "support/elevation_check.h"

namespace {
const auto* const elevation_check = testing::AddGlobalTestEnvironment(new vltest::ElevationCheck);
}  // namespace
