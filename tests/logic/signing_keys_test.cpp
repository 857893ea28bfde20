#include "update/signing_keys.h"

#include <gtest/gtest.h>

namespace {

const std::string own(64, 'a');
const std::string next(64, 'b');
const std::string later(64, 'c');

TEST(AcceptedSigningKeys, OwnKeyFirstThenTheBuildsNextKeys) {
    struct Case {
        std::string list;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {own}},
        {next, {own, next}},
        {next + "," + later, {own, next, later}},
        {"," + next + ",," + later + ",", {own, next, later}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(vl::accepted_signing_keys(own, c.list), c.expected);
    }
}

}  // namespace
