#include "job/copy_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "job/block_moves.h"
#include "support/named_case.h"
#include "support/program_trap.h"

namespace {

struct GroundCase : NamedCase {
  MeansGround ground;
  CopyMeans means;
};

class MeansChoice : public ::testing::TestWithParam<GroundCase> {};

// Fields a row leaves out take their defaults. Shared blocks lead to kInSystem only together with
// startsOnPages, and coding overrides both that and a device.
TEST_P(MeansChoice, PicksTheMeansThatWins) {
  EXPECT_EQ(ChooseMeans(GetParam().ground), GetParam().means);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, MeansChoice,
    ::testing::Values(
        GroundCase{"InsideAPage", {}, CopyMeans::kThroughBuffer},
        GroundCase{"OnPageBoundaries", {.startsOnPages = true}, CopyMeans::kThroughBuffer},
        GroundCase{"ClonedFromInsideAPage", {.sharesBlocks = true}, CopyMeans::kThroughBuffer},
        GroundCase{"Cloned", {.startsOnPages = true, .sharesBlocks = true}, CopyMeans::kInSystem},
        GroundCase{"Device", {.toDevice = true}, CopyMeans::kInSystem},
        GroundCase{"CodedOntoAClone",
                   {.coding = true, .startsOnPages = true, .sharesBlocks = true},
                   CopyMeans::kThroughBuffer},
        GroundCase{
            "CodedOntoADevice", {.coding = true, .toDevice = true}, CopyMeans::kThroughBuffer}),
    CaseName());

// The plan made from the files themselves: where each piece lands, on what.
struct PlanCase : NamedCase {
  int64_t start;    // in the source
  size_t oldSize;   // the destination's bytes; the piece lands at its end
  bool device;      // the destination is a device
  bool inMemory;    // its file system is held in memory
  int xorByte;      // as BYTE_CODIF has it
  CopyMeans means;  // on a file system that clones blocks
  bool clones;
  bool reservesRoom;
};

class PlanFromTheFiles : public ProgramTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanFromTheFiles, TakesThePositionsOfBothFiles) {
  const PlanCase& c = GetParam();
  disk.AddFile("src", std::string(100000, 's'));
  disk.AddFile("dst", std::string(c.oldSize, 'x')).special = c.device;
  disk.ShareBlocks(true);
  disk.HoldInMemory(c.inMemory);
  Piece piece{.start = c.start,
              .count = 1000,
              .xorByte = CodingOf(c.xorByte),
              .sourceName = "src",
              .destinationName = "dst"};
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &piece.destination), 0);
  ASSERT_EQ(disk.Seek(piece.destination, static_cast<int64_t>(c.oldSize)), 0);
  const CopyPlan plan = PlanCopy(piece, LandingOf(piece.destination));
  EXPECT_EQ(plan.means, c.means);
  EXPECT_EQ(plan.clones, c.clones);
  EXPECT_EQ(plan.reservesRoom, c.reservesRoom);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PlanFromTheFiles,
    ::testing::Values(
        PlanCase{"BothOnPages", 8192, 4096, false, false, -1, CopyMeans::kInSystem, true, true},
        PlanCase{"CodedWithZero", 8192, 0, false, false, 0, CopyMeans::kInSystem, true, true},
        PlanCase{"Coded", 8192, 0, false, false, 0x5A, CopyMeans::kThroughBuffer, false, true},
        PlanCase{"SourceInsideAPage", 8193, 0, false, false, -1, CopyMeans::kThroughBuffer, false,
                 true},
        // Appended to a file whose end lies inside a page: no block can be shared.
        PlanCase{"DestinationInsideAPage", 4096, 1000, false, false, -1, CopyMeans::kThroughBuffer,
                 false, true},
        PlanCase{"InMemory", 0, 0, false, true, -1, CopyMeans::kInSystem, true, false},
        PlanCase{"Device", 1, 0, true, false, -1, CopyMeans::kInSystem, false, false}),
    CaseName());

// Room is set aside only where the destination grows on a medium.
struct RoomCase : NamedCase {
  size_t oldSize;  // the destination's bytes; the piece lands at 0
  bool inMemory;   // its file system is held in memory
  bool device;     // it is a device
  bool reservesRoom;
};

class RoomChoice : public ProgramTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomChoice, OnlyWhereTheDestinationGrowsOnAMedium) {
  const RoomCase& c = GetParam();
  disk.AddFile("dst", std::string(c.oldSize, 'x')).special = c.device;
  disk.HoldInMemory(c.inMemory);
  Piece piece{.count = 1000, .xorByte = {}, .sourceName = "src", .destinationName = "dst"};
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &piece.destination), 0);
  EXPECT_EQ(PlanCopy(piece, LandingOf(piece.destination)).reservesRoom, c.reservesRoom);
}

INSTANTIATE_TEST_SUITE_P(Destinations, RoomChoice,
                         ::testing::Values(RoomCase{"NewOnAMedium", 0, false, false, true},
                                           RoomCase{"PartlyOverwritten", 999, false, false, true},
                                           RoomCase{"OverwrittenInPlace", 1000, false, false,
                                                    false},
                                           RoomCase{"InMemory", 0, true, false, false},
                                           RoomCase{"Device", 0, false, true, false}),
                         CaseName());

// The steps each means takes, with a key possible and once none can come.
struct StepCase : NamedCase {
  CopyMeans means;
  bool clones;
  bool keyCanCome;
  int64_t blocks;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, AreBlocksWhileAKeyCanComeAndLargeOnceNoneCan) {
  const StepCase& c = GetParam();
  const CopyPlan plan{.means = c.means, .clones = c.clones, .runBlocks = 8};
  EXPECT_EQ(StepBlocks(plan, c.keyCanCome), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Means, Steps,
    ::testing::Values(StepCase{"BufferedBlocks", CopyMeans::kThroughBuffer, false, true, 1},
                      StepCase{"BufferedLargeSteps", CopyMeans::kThroughBuffer, false, false, 16},
                      StepCase{"ClonesPaced", CopyMeans::kInSystem, true, true, 8},
                      StepCase{"ClonesWhole", CopyMeans::kInSystem, true, false, kWholeStretch},
                      StepCase{"DevicePaced", CopyMeans::kInSystem, false, true, 8},
                      StepCase{"DeviceRuns", CopyMeans::kInSystem, false, false, 256}),
    CaseName());

// A key waits at most 5 ms of copying inside the system: runs double while
// they take well under that, and halve once one takes longer.
struct PaceCase : NamedCase {
  int64_t runBlocks;  // before
  int64_t blocks;     // in the run made
  int64_t microseconds;
  int64_t next;
};

class RunPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RunPace, KeepsAKeySeenWithinFiveMilliseconds) {
  const PaceCase& c = GetParam();
  CopyPlan plan{.means = CopyMeans::kInSystem, .runBlocks = c.runBlocks};
  PaceRuns(&plan, c.blocks, c.microseconds);
  EXPECT_EQ(plan.runBlocks, c.next);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunPace,
                         ::testing::Values(PaceCase{"QuickDoubles", 4, 4, 1000, 8},
                                           PaceCase{"CutShortByItsStretchStays", 4, 2, 10, 4},
                                           PaceCase{"WithinTheTimeStays", 4, 4, 3000, 4},
                                           PaceCase{"AtTheTimeStays", 4, 4, 5000, 4},
                                           PaceCase{"SlowHalves", 4, 4, 5001, 2},
                                           PaceCase{"SlowShortRunHalvesWhatItTook", 16, 2, 9000, 1},
                                           PaceCase{"NeverBelowOneBlock", 1, 1, 80000, 1},
                                           PaceCase{"NeverBeyond32GiB", 1 << 20, 1 << 20, 0,
                                                    1 << 20}),
                         CaseName());

}  // namespace
