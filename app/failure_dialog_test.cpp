/*
 * Checks that FailureReportText adds a full stop only when it is missing, an empty message
 * included.
 */
#include "app/failure_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(FailureDialog, EndsWithExactlyOneFullStop)
{
    EXPECT_EQ(FailureReportText("Cannot open file \"T.X\": No such file or directory"),
              "Cannot open file \"T.X\": No such file or directory.");
    EXPECT_EQ(FailureReportText("Disk full."), "Disk full.");
    EXPECT_EQ(FailureReportText(""), ".");
}

} // namespace
