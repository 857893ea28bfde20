/*
 * Checks the starting values of a job result and the one-line form of an error.
 */
#include "install/job.h"

#include <gtest/gtest.h>

// A missing error is what makes a result a success, so code that fills one in sets only what
// happened.
TEST(JobRecords, BlankResultIsASuccessWithNothingSet) {
    const vl::JobResult r = vl::blank_job_result();
    EXPECT_TRUE(r.display_code.empty());
    EXPECT_FALSE(r.pairing_code.has_value());
    EXPECT_FALSE(r.error.has_value());
    EXPECT_FALSE(r.kept_setup || r.pin_changed || r.unlocked || r.access_result);
    EXPECT_EQ(r.remote_access, vl::RemoteAccess::NotReported);
}

TEST(JobRecords, ErrorLineJoinsMessageAndCausesInnermostLast) {
    EXPECT_EQ(vl::error_line(vl::Error("A", {"B", "C"})), "A: B: C");
    EXPECT_EQ(vl::error_line(vl::Error("A")), "A");
}
