// The run-time error report's numbers, as the PC's system has them, and
// its words for a read or write that came back short.
#include "messages/run_time_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/named_case.h"

namespace {

// Aggregate initialisation fills the base class first, so the inner braces of a row are the
// NamedCase part and the rest follows in member order, as in {{"Missing"}, ENOENT,
// FailedOperation::kOpen, 2}.
struct NumberCase : NamedCase {
  int systemError;
  FailedOperation operation;
  int number;
};

class RunTimeNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RunTimeNumbers, AreThePcsAndEndTheReason) {
  const NumberCase& c = GetParam();
  const RunTimeError error = ExplainRunTimeError(c.systemError, c.operation);
  EXPECT_EQ(error.number, c.number);
  // The number can be asked for alone or with its explanation, and both routes must agree for the
  // same error and operation.
  EXPECT_EQ(RunTimeErrorNumber(c.systemError, c.operation), c.number);
  // The number follows the system's own words: ENOSPC on a write gives that error's text, then "
  // (run-time error 101)".
  EXPECT_EQ(error.reason,
            SystemErrorText(c.systemError) + " (run-time error " + std::to_string(c.number) + ")");
}

// EIO runs through all three operations because its number depends on them; the other errors are
// each tried with one operation.
INSTANTIATE_TEST_SUITE_P(
    Errors, RunTimeNumbers,
    ::testing::Values(NumberCase{{"Missing"}, ENOENT, FailedOperation::kOpen, 2},
                      NumberCase{{"NoFolder"}, ENOTDIR, FailedOperation::kOpen, 3},
                      NumberCase{{"NameTooLong"}, ENAMETOOLONG, FailedOperation::kOpen, 3},
                      NumberCase{{"TooManyOpen"}, ENFILE, FailedOperation::kOpen, 4},
                      NumberCase{{"Refused"}, EACCES, FailedOperation::kRead, 5},
                      NumberCase{{"AFolder"}, EISDIR, FailedOperation::kWrite, 5},
                      NumberCase{{"NoHandle"}, EBADF, FailedOperation::kRead, 6},
                      NumberCase{{"Full"}, ENOSPC, FailedOperation::kWrite, 101},
                      NumberCase{{"TooLarge"}, EFBIG, FailedOperation::kWrite, 101},
                      NumberCase{{"WriteProtected"}, EROFS, FailedOperation::kWrite, 150},
                      // Any other error: what the operation was doing decides.
                      NumberCase{{"OtherAtAnOpen"}, EIO, FailedOperation::kOpen, 5},
                      NumberCase{{"OtherAtARead"}, EIO, FailedOperation::kRead, 100},
                      NumberCase{{"OtherAtAWrite"}, EIO, FailedOperation::kWrite, 101}),
    CaseName());

TEST(RunTimeWords, ShortReadAndWriteSayWhatWasLeftUndone) {
  // Zero is no system error: the transfer merely fell short. The numbers match those of EIO for
  // the same operation, but the words cannot come from the system, so they are spelled out here.
  const RunTimeError read = ExplainRunTimeError(0, FailedOperation::kRead);
  EXPECT_EQ(read.number, 100);
  EXPECT_EQ(read.reason, "fewer bytes read than the piece needs (run-time error 100)");
  const RunTimeError written = ExplainRunTimeError(0, FailedOperation::kWrite);
  EXPECT_EQ(written.number, 101);
  EXPECT_EQ(written.reason, "fewer bytes written than asked (run-time error 101)");
}

}  // namespace
