// A replacing job whose source lies on another file system than the current
// directory: the temporary file cannot be renamed over it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/job_run.h"
#include "e2e/small_disk.h"

namespace {

TEST_F(SmallDisk, SourceOnAnotherFileSystemIsError7AndStaysUnchanged) {
  const std::string source = PatternBytes(1000);
  WriteFile(small() + "/a.dat", source);
  ASSERT_EQ(chmod((small() + "/a.dat").c_str(), 0644), 0);
  RunResult run = Zuplan(dir_, {"small/a.dat", "small/a.dat", "100", "10"}, "S");
  ExpectError(run, 7);
  EXPECT_EQ(ReadFile(small() + "/a.dat"), source);
  EXPECT_EQ(Mode(small() + "/a.dat"), 0644u);
  // The piece is not lost: it waits in the temporary file, which is the
  // user's alone again, not reachable as the source was.
  EXPECT_EQ(ReadFile(dir_ / kTemporary), source.substr(100, 10));
  EXPECT_EQ(Mode(dir_ / kTemporary), 0600u);
}

}  // namespace
