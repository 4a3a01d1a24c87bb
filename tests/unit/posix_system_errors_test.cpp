// The errors only this system has, as the shared ones they count as.
#include "platform/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "messages/run_time_errors.h"

namespace {

// A quota met is a full disk to the user, whatever the operation.
TEST(PosixSystemErrors, AQuotaCountsAsAFullDisk) {
  EXPECT_EQ(SharedErrorOf(EDQUOT), ENOSPC);
  EXPECT_EQ(SharedErrorOf(EIO), EIO);
  EXPECT_EQ(RunTimeErrorNumber(EDQUOT, FailedOperation::kRead), kDiskWriteError);
}

}  // namespace
