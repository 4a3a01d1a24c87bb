// A replacing job whose source lies on another file system than the current
// directory: the temporary file cannot be renamed over it.
#include <gtest/gtest.h>

#include "e2e/job_run.h"
#include "e2e/small_disk.h"

namespace {

TEST_F(SmallDisk, SourceOnAnotherFileSystemIsError7AndStaysUnchanged) {
  const std::string source = PatternBytes(1000);
  WriteFile(small() + "/a.dat", source);
  RunResult run = Zuplan(dir_, {"small/a.dat", "small/a.dat", "100", "10"}, "S");
  ExpectError(run, 7);
  EXPECT_EQ(ReadFile(small() + "/a.dat"), source);
  // The piece is not lost: it waits in the temporary file.
  EXPECT_EQ(ReadFile(dir_ / kTemporary), source.substr(100, 10));
}

}  // namespace
