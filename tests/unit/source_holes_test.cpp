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
#include "job/written_file.h"
#include "platform/break_flag.h"
#include "support/files.h"
#include "support/named_case.h"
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
    {"NewFileCopiedInSystemKeyPossible", -1, 0, true, true},
    {"CodedWithZero", 0},
    {"BeyondTheOldEnd", -1, kMiB + 3333},
    {"BeyondTheOldEndKeyPossible", -1, kMiB + 3333, true},
    {"CodedZerosAreWritten", 0x5A, 0, false, false, false, true, false},
    {"CodedZerosAreWrittenKeyPossible", 0x5A, 0, true, false, false, true, false},
    // The holes cannot be passed: the bytes are read from where the hole
    // began, however far the question about it moved the source.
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

// The holes of the destination: the source's within the piece, moved to
// where they land and kept only beyond the old end, and only the piece's
// whole blocks that lie in them (its last block too, when in one whole).
Ranges ExpectedHoles(const HoleCase& c, int64_t count) {
  if (!c.road.keepsHoles) return {};
  Ranges blocks;
  for (int64_t at = 0; at < count; at += kBlock) {
    const int64_t end = std::min(at + kBlock, count);
    for (auto [from, to] : c.source.holes) {
      if (at >= c.road.oldSize && from - c.start <= at && end <= to - c.start) blocks[at] = end;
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
  Piece piece{.start = c.start,
              .count = c.source.size - c.start,
              .xorByte = CodingOf(c.road.xorByte),
              .sourceName = "src",
              .destinationName = "dst"};
  ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &piece.source), 0);
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &piece.destination), 0);
  Ending end = RunToEnd([&] { CopyPiece(piece); });
  ASSERT_FALSE(end.ended) << end.report;

  std::string expected = Coded(source.substr(static_cast<size_t>(c.start)), c.road.xorByte);
  if (old.size() > expected.size()) expected += old.substr(expected.size());
  EXPECT_TRUE(disk.Get("dst").data == expected);
  const Ranges holes = ExpectedHoles(c, piece.count);
  EXPECT_EQ(disk.Get("dst").holes, holes);
  // Nothing of a hole kept was read.
  for (auto [at, asked] : disk.ReadsAt()) {
    const int64_t readTo = std::min(at + static_cast<int64_t>(asked), c.source.size);
    for (auto [holeFrom, holeTo] : holes) {
      EXPECT_FALSE(at < holeTo + c.start && holeFrom + c.start < readTo)
          << "read at " << at << " of " << asked;
    }
  }
  // Room set aside only where the destination grows and its blocks are
  // written: beyond the old end, within the piece, never over a hole.
  for (auto [at, count] : disk.Reservations()) {
    EXPECT_GE(at, c.road.oldSize);
    EXPECT_LE(at + count, piece.count) << "room from " << at;
    for (auto [holeFrom, holeTo] : holes) {
      EXPECT_FALSE(at < holeTo && holeFrom < at + count) << "room from " << at << " of " << count;
    }
  }
}

std::vector<HoleCase> HoleCases() {
  std::vector<HoleCase> cases;
  for (const Source& source : kSources) {
    for (const Road& road : kRoads) {
      cases.push_back({source, road, 0});
      if (road.xorByte == -1) cases.push_back({source, road, 4096 + 1000});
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
    Open();
  }
  void Open() {
    ASSERT_EQ(disk.Open("src", OpenMode::kReadOnly, Links::kFollow, &from), 0);
    ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  }
  Ending Copy(int64_t start, int64_t count) {
    return RunToEnd([&] {
      CopyPiece({.source = from,
                 .destination = to,
                 .start = start,
                 .count = count,
                 .xorByte = {},
                 .sourceName = "src",
                 .destinationName = "dst"});
    });
  }
  Ending Copy() { return Copy(0, 5 * kMiB); }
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
  int64_t Written() const {
    int64_t written = 0;
    for (const auto& transfer : disk.Transfers()) {
      if (transfer.op == DiskOp::kWrite) written += static_cast<int64_t>(transfer.asked);
    }
    return written;
  }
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
    Open();
    ASSERT_FALSE(Copy(1000, 3 * kMiB - 1000).ended);
    EXPECT_TRUE(Destination() == disk.Get("src").data.substr(1000));
    EXPECT_EQ(disk.HoleQuestions(), 0);
  }
}

// A hole, however long, is passed in one extension of the destination and
// one step: neither read nor written, with one look at the keyboard before
// it on the blocks' road.
TEST_F(HoleEndings, AHoleIsPassedInOneStep) {
  const int64_t longHole = 20 * kMiB;
  for (int64_t holeTo : {4 * kMiB, longHole}) {
    for (bool keyPossible : {false, true}) {
      SCOPED_TRACE(std::string(keyPossible ? "blocks" : "large steps") + ", hole to " +
                   std::to_string(holeTo));
      FreshRoad(keyPossible);
      disk.AddFile("src", PatternBytes(static_cast<size_t>(holeTo + kMiB), 4));
      disk.MakeHole("src", kMiB, holeTo);
      disk.AddFile("dst", "");
      Open();
      ASSERT_FALSE(Copy(0, holeTo + kMiB).ended);
      EXPECT_TRUE(Destination() == disk.Get("src").data);
      EXPECT_EQ(disk.Get("dst").holes, (Ranges{{kMiB, holeTo}}));
      EXPECT_EQ(disk.ExtendedTo(), (std::vector<int64_t>{holeTo}));
      EXPECT_EQ(Written(), 2 * kMiB);
      if (keyPossible) {
        EXPECT_EQ(keys->KeyPolls(), 32 + 1 + 32);
      }
    }
  }
}

// Wherever the job stops, the destination has a size the blocks would have
// given it: a key or a Ctrl-C that comes while a hole is passed, or at the
// look after it, ends the job with the hole passed whole, the destination
// grown over it; one that comes at the look before it, with none of it.
struct HoleStopCase : NamedCase {
  bool keyPossible;
  bool ctrlC;  // a key else
  int atPoll;  // the look at the keyboard it comes at; 0: as the hole is passed
  int code;
  int64_t held;
};

class HoleStops : public HoleEndings, public ::testing::WithParamInterface<HoleStopCase> {};

TEST_P(HoleStops, LeaveTheHoleWholeOrNotBegun) {
  const HoleStopCase& c = GetParam();
  FreshRoad(c.keyPossible);
  Prepare();
  NoteWrittenFile(to, "dst", 0, false);
  auto stop = [&] {
    if (c.ctrlC) RequestBreak();
    else keys->AddKeys("x");
  };
  if (c.atPoll == 0) {
    disk.OnCall(DiskOp::kExtend, stop);
  } else {
    keys->OnKeyPoll([&] {
      if (keys->KeyPolls() == c.atPoll) stop();
    });
  }
  Ending end = Copy();
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.code, c.code) << end.report;
  EXPECT_EQ(end.report,
            std::string("zuplan: ") + (c.ctrlC ? "interrupted" : "aborted by the user") +
                ": dst holds the first " + std::to_string(c.held) + " bytes of the piece");
  EXPECT_TRUE(Destination() == source.substr(0, static_cast<size_t>(c.held)));
  EXPECT_EQ(disk.Get("dst").holes, c.held > kMiB ? (Ranges{{kMiB, c.held}}) : Ranges{});
}

// The first MiB is 32 blocks, each after a look of its own: the 33rd look
// comes before the hole, the 34th after it.
INSTANTIATE_TEST_SUITE_P(
    Stops, HoleStops,
    ::testing::Values(HoleStopCase{{"KeyAsItIsPassed"}, true, false, 0, 1, 4 * kMiB},
                      HoleStopCase{{"KeyBeforeIt"}, true, false, 33, 1, kMiB},
                      HoleStopCase{{"KeyAfterIt"}, true, false, 34, 1, 4 * kMiB},
                      HoleStopCase{{"CtrlCAsItIsPassed"}, true, true, 0, 255, 4 * kMiB},
                      HoleStopCase{{"CtrlCBeforeIt"}, true, true, 33, 255, kMiB},
                      HoleStopCase{{"CtrlCAfterIt"}, true, true, 34, 255, 4 * kMiB},
                      HoleStopCase{
                          {"CtrlCAsItIsPassedInLargeSteps"}, false, true, 0, 255, 4 * kMiB}),
    CaseName());

// A failure to extend the destination over a hole is reported as a write's.
TEST_F(HoleEndings, ADestinationThatCannotGrowIsAWriteError) {
  for (bool keyPossible : {false, true}) {
    SCOPED_TRACE(keyPossible ? "blocks" : "large steps");
    FreshRoad(keyPossible);
    Prepare();
    disk.FailOn(DiskOp::kExtend, EFBIG);
    Ending end = Copy();
    EXPECT_EQ(end.report, "zuplan: dst: File too large (run-time error 101)");
    EXPECT_TRUE(Destination() == source.substr(0, static_cast<size_t>(kMiB)));
  }
}

}  // namespace
