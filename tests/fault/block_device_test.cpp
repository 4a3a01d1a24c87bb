// A block device as the destination (a loop device of the test's own): the
// piece lands at its start whatever the job asks of the device on its way
// (its size, its holes), and its old bytes after the piece stay, since a
// device is never cut.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/job_run.h"
#include "support/loop_device.h"

namespace {

constexpr size_t kMiB = size_t{1024} * 1024;

struct DeviceCase : NamedCase {
  bool sparse;  // the source has holes, which the device cannot keep
  QuietInput input;
};

class BlockDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(BlockDevice, TakesThePieceAtItsStart) {
  const DeviceCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "a loop device needs root";
  TempDir dir;
  const std::string old = PatternBytes(8 * kMiB, 9);
  WriteFile(dir / "device.img", old);
  LoopDevice device(dir / "device.img");
  if (!device.Attached()) GTEST_SKIP() << "no loop device here: " << device.Why();
  std::string source = PatternBytes(4 * kMiB, 2);
  WriteFile(dir / "a.dat", source);
  if (c.sparse) {
    ASSERT_EQ(truncate((dir / "a.dat").c_str(), kMiB), 0);
    ASSERT_EQ(truncate((dir / "a.dat").c_str(), 4 * kMiB), 0);
    source = ReadFile(dir / "a.dat");
  }
  RunResult run =
      RunProgram(ZUPLAN_BINARY, {"a.dat", device.Name(), "4096", "0", "/P"}, dir.path(), c.input);
  ExpectCompleted(run, 4 * kMiB - 4096);
  const std::string held = ReadFile(device.Name()).substr(0, 8 * kMiB);
  EXPECT_TRUE(held == source.substr(4096) + old.substr(4 * kMiB - 4096))
      << "the piece from the device's start, its old bytes after it";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BlockDevice,
    ::testing::Values(DeviceCase{{"Whole"}, false, QuietInput::kNull},
                      DeviceCase{{"WholeKeyPossible"}, false, QuietInput::kTerminal},
                      DeviceCase{{"Sparse"}, true, QuietInput::kNull},
                      DeviceCase{{"SparseKeyPossible"}, true, QuietInput::kTerminal}),
    CaseName());

}  // namespace
