#include "job/source_holes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "job/block_moves.h"
#include "job/copy_piece.h"
#include "support/files.h"
#include "support/program_trap.h"

namespace {

constexpr int64_t kBlock = BlockSize;
constexpr int64_t kMiB = int64_t{1024} * 1024;
using Ranges = std::map<int64_t, int64_t>;

// A source of pattern bytes with holes at chosen places.
struct Source {
  const char* name;
  int64_t size;
  std::vector<std::pair<int64_t, int64_t>> holes;
};

const Source kSources[] = {
    {"HoleInTheMiddle", 3 * kMiB, {{kMiB, 2 * kMiB}}},
    {"HoleFirst", 3 * kMiB, {{0, kMiB + 5000}}},
    {"HoleLast", 3 * kMiB + 77, {{2 * kMiB, 3 * kMiB + 77}}},
    {"HolesInsideBlocks", 3 * kMiB, {{100000, 1500000}, {1500100, 2000003}}},
    {"ManySmallHoles",
     2 * kMiB,
     {{0, 4096}, {65536, 131072}, {200000, 262144}, {327680, 393216}, {1048576, 1179648}}},
    {"AllHole", 2 * kMiB + 3, {{0, 2 * kMiB + 3}}},
};

// Where the piece lands and how it moves.
struct Road {
  const char* name;
  int xorByte = -1;
  int64_t oldSize = 0;       // the destination's bytes before, overwritten from 0
  bool keyPossible = false;  // 32 KiB blocks with a key check before each
  bool inSystem = false;     // the system copies, and clones blocks
  bool device = false;       // the destination is no regular file
  bool holesTold = true;
  bool keepsHoles = true;
};

const Road kRoads[] = {
    {"NewFile"},
    {"NewFileKeyPossible", -1, 0, true},
    {"NewFileCopiedInSystem", -1, 0, false, true},
    {"CodedWithZero", 0},
    {"BeyondTheOldEnd", -1, kMiB + 3333},
    {"BeyondTheOldEndKeyPossible", -1, kMiB + 3333, true},
    {"CodedZerosAreWritten", 0x5A, 0, false, false, false, true, false},
    {"CodedZerosAreWrittenKeyPossible", 0x5A, 0, true, false, false, true, false},
    {"DeviceGetsZeros", -1, 0, false, false, true, true, false},
    {"DeviceGetsZerosKeyPossible", -1, 0, true, false, true, true, false},
    {"NoHolesTold", -1, 0, false, false, false, false, false},
};

struct HoleCase {
  Source source;
  Road road;
  int64_t start;
};

void PrintTo(const HoleCase& c, std::ostream* out) {
  *out << c.source.name << " " << c.road.name << " from " << c.start;
}

// Each range cut to [from, to), the empty ones left out.
Ranges Clipped(const Ranges& ranges, int64_t from, int64_t to) {
  Ranges clipped;
  for (const auto& [start, end] : ranges) {
    const int64_t clippedStart = std::max(start, from), clippedEnd = std::min(end, to);
    if (clippedStart < clippedEnd) clipped[clippedStart] = clippedEnd;
  }
  return clipped;
}

// The holes of the destination: the source's within the piece, moved to
// where they land and kept only beyond the old end; in 32 KiB blocks, only
// the blocks that lie in such a hole whole.
Ranges ExpectedHoles(const HoleCase& c, int64_t count) {
  if (!c.road.keepsHoles) return {};
  Ranges landed;
  for (auto [from, to] : c.source.holes) landed[from - c.start] = to - c.start;
  landed = Clipped(landed, std::max<int64_t>(0, c.road.oldSize), count);
  if (!c.road.keyPossible) return landed;
  Ranges blocks;
  for (int64_t at = 0; at < count; at += kBlock) {
    const int64_t end = std::min(at + kBlock, count);
    for (auto [from, to] : landed) {
      if (from <= at && end <= to) blocks[at] = end;
    }
  }
  Ranges joined;
  for (auto [from, to] : blocks) {
    if (!joined.empty() && std::prev(joined.end())->second == from) {
      std::prev(joined.end())->second = to;
    } else {
      joined[from] = to;
    }
  }
  return joined;
}

class HolesTest : public ProgramTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(HolesTest, StayHolesWhereTheyLandBeyondTheOldEnd) {
  const HoleCase& c = GetParam();
  std::string source = PatternBytes(static_cast<size_t>(c.source.size), 3);
  disk.AddFile("src", source);
  for (auto [from, to] : c.source.holes) disk.MakeHole("src", from, to);
  source = disk.Get("src").data;
  const std::string old = PatternBytes(static_cast<size_t>(c.road.oldSize), 9);
  disk.AddFile("dst", old).special = c.road.device;
  disk.CopyInSystem(c.road.inSystem);
  disk.ShareBlocks(c.road.inSystem);
  disk.TellHoles(c.road.holesTold);
  if (!c.road.keyPossible) console.EndInput();
  FileHandle from = -1, to = -1;
  ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  const int64_t count = c.source.size - c.start;
  Ending end = RunToEnd([&] { CopyPiece(from, to, c.start, count, c.road.xorByte); });
  ASSERT_FALSE(end.ended) << end.report;

  std::string expected = Coded(source.substr(static_cast<size_t>(c.start)), c.road.xorByte);
  if (old.size() > expected.size()) expected += old.substr(expected.size());
  EXPECT_TRUE(disk.Get("dst").data == expected);
  const Ranges holes = ExpectedHoles(c, count);
  EXPECT_EQ(disk.Get("dst").holes, holes);
  // Nothing of a hole kept was read.
  for (auto [at, asked] : disk.ReadsAt()) {
    const int64_t readTo = std::min(at + static_cast<int64_t>(asked), c.source.size);
    for (auto [holeFrom, holeTo] : holes) {
      EXPECT_FALSE(at < holeTo + c.start && holeFrom + c.start < readTo)
          << "read at " << at << " of " << asked;
    }
  }
}

std::vector<HoleCase> HoleCases() {
  std::vector<HoleCase> cases;
  for (const Source& source : kSources) {
    for (const Road& road : kRoads) {
      cases.push_back({source, road, 0});
      if (road.xorByte == -1 && road.oldSize == 0) cases.push_back({source, road, 4096 + 1000});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SourcesAndRoads, HolesTest, ::testing::ValuesIn(HoleCases()),
                         [](const auto& test) {
                           return std::string(test.param.source.name) + "_" + test.param.road.name +
                                  "_" + std::to_string(test.param.start);
                         });

class HoleEndings : public ProgramTest {
 protected:
  // Data up to 1 MiB, a hole up to 4 MiB, data up to 5 MiB.
  void Prepare() {
    disk.AddFile("src", PatternBytes(static_cast<size_t>(5 * kMiB), 4));
    disk.MakeHole("src", kMiB, 4 * kMiB);
    source = disk.Get("src").data;
    disk.AddFile("dst", "");
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  }
  Ending Copy() {
    return RunToEnd([&] { CopyPiece(from, to, 0, 5 * kMiB, -1); });
  }
  // The source cut to `size` bytes, as another process might.
  void CutSource(int64_t size) {
    auto& file = const_cast<MemoryDisk::File&>(disk.Get("src"));
    file.data.resize(static_cast<size_t>(size));
    for (auto it = file.holes.begin(); it != file.holes.end();) {
      if (it->first >= size) {
        it = file.holes.erase(it);
      } else {
        it->second = std::min(it->second, size);
        ++it;
      }
    }
  }
  const std::string& Destination() const { return disk.Get("dst").data; }
  // A fresh disk, and a console for one road: 32 KiB blocks with a key
  // possible before each, or large steps once none can come.
  void FreshRoad(bool keyPossible) {
    disk = MemoryDisk();
    keys.emplace();
    UseConsole(&*keys);
    if (!keyPossible) keys->EndInput();
  }

  std::string source;
  FileHandle from = -1, to = -1;
  std::optional<MemoryConsole> keys;
};

// A source cut short while the piece is copied ends in the short read's
// report; the destination gets no hole where the source has no bytes.
TEST_F(HoleEndings, ASourceCutShortIsAShortReadNeverAHole) {
  for (bool keyPossible : {false, true}) {
    for (int64_t cutTo : {kMiB / 2, 2 * kMiB, 4 * kMiB + 1000}) {
      SCOPED_TRACE(std::string(keyPossible ? "blocks" : "large steps") + ", cut to " +
                   std::to_string(cutTo));
      FreshRoad(keyPossible);
      Prepare();
      disk.OnTransfer([&] {
        if (disk.Transfers().size() == 2) CutSource(cutTo);
      });
      Ending end = Copy();
      EXPECT_EQ(end.code, 100) << end.report;
      EXPECT_TRUE(Destination() == source.substr(0, Destination().size()));
      for (auto [holeFrom, holeTo] : disk.Get("dst").holes) EXPECT_LE(holeTo, cutTo);
    }
  }
}

// A source that takes all its room holds no holes: it is not asked for
// them, on either road, since asking may walk its every page.
TEST_F(HoleEndings, ASourceWithoutHolesIsNotAskedForThem) {
  for (bool keyPossible : {false, true}) {
    SCOPED_TRACE(keyPossible ? "blocks" : "large steps");
    FreshRoad(keyPossible);
    disk.AddFile("src", PatternBytes(static_cast<size_t>(3 * kMiB), 4));
    disk.AddFile("dst", "");
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
    ASSERT_FALSE(RunToEnd([&] { CopyPiece(from, to, 1000, 3 * kMiB - 1000, -1); }).ended);
    EXPECT_TRUE(Destination() == disk.Get("src").data.substr(1000));
    EXPECT_EQ(disk.HoleQuestions(), 0);
  }
}

// Whenever the job stops, the destination has the size the blocks would
// have given it: a key before a block in a hole leaves the holes passed.
TEST_F(HoleEndings, AKeyInAHoleLeavesTheBlocksPassedSoFar) {
  Prepare();
  console.OnKeyPoll([&] {
    if (console.KeyPolls() == 60) console.AddKeys("x");
  });
  Ending end = Copy();
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(static_cast<int64_t>(Destination().size()), 59 * kBlock);
  EXPECT_TRUE(Destination() == source.substr(0, static_cast<size_t>(59 * kBlock)));
  EXPECT_EQ(disk.Get("dst").holes, (Ranges{{kMiB, 59 * kBlock}}));
}

// Blocks in a hole, with a key possible before each, are passed on the
// files a stretch at a time: one extension for many blocks, and never more
// than a few megabytes waiting.
TEST_F(HoleEndings, BlocksInAHoleArePassedAStretchAtATime) {
  Prepare();
  ASSERT_FALSE(Copy().ended);
  EXPECT_TRUE(Destination() == source);
  EXPECT_EQ(disk.Get("dst").holes, (Ranges{{kMiB, 4 * kMiB}}));
  EXPECT_EQ(disk.ExtendedTo(), (std::vector<int64_t>{4 * kMiB}));
}

// A hole far longer than what may wait is passed in several stretches.
TEST_F(HoleEndings, ALongHoleIsPassedInStretches) {
  const int64_t size = 2 * kDeferredHoleLimit + 3 * kMiB;
  disk.AddFile("src", PatternBytes(static_cast<size_t>(size), 4));
  disk.MakeHole("src", 0, size - kMiB);
  disk.AddFile("dst", "");
  ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  ASSERT_FALSE(RunToEnd([&] { CopyPiece(from, to, 0, size, -1); }).ended);
  EXPECT_TRUE(Destination() == disk.Get("src").data);
  EXPECT_EQ(disk.ExtendedTo(),
            (std::vector<int64_t>{kDeferredHoleLimit, 2 * kDeferredHoleLimit, size - kMiB}));
}

// A failure to extend the destination over a hole is reported as a write's.
TEST_F(HoleEndings, ADestinationThatCannotGrowIsAWriteError) {
  for (bool keyPossible : {false, true}) {
    SCOPED_TRACE(keyPossible ? "blocks" : "large steps");
    FreshRoad(keyPossible);
    Prepare();
    disk.FailOn(DiskOp::kExtend, EFBIG);
    Ending end = Copy();
    EXPECT_EQ(end.code, 101) << end.report;
    EXPECT_TRUE(Destination() == source.substr(0, static_cast<size_t>(kMiB)));
  }
}

// The large steps pass a hole as a whole, with Ctrl-Break looked at before.
TEST_F(HoleEndings, LargeStepsPassAHoleAtOnce) {
  console.EndInput();
  Prepare();
  ASSERT_FALSE(Copy().ended);
  EXPECT_TRUE(Destination() == source);
  EXPECT_EQ(disk.Get("dst").holes, (Ranges{{kMiB, 4 * kMiB}}));
  int64_t written = 0;
  for (const auto& transfer : disk.Transfers()) {
    if (transfer.op == DiskOp::kWrite) written += static_cast<int64_t>(transfer.asked);
  }
  EXPECT_EQ(written, 2 * kMiB);
}

}  // namespace
