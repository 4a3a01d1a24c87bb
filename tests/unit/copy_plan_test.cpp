/*
 * Checks two choices the copy plan makes: the means ChooseMeans picks for given grounds, and
 * whether PlanCopy sets room aside for a given destination. Each is a table of rows run by one
 * parameterised test, with CaseName() supplying the instance names. The first test works on plain
 * values, while the second builds its destination on the fixture's disk, because PlanCopy takes an
 * open handle.
 */
#include "job/copy_plan.h"

#include <gtest/gtest.h>

#include <string>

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
  FileHandle to = -1;
  ASSERT_EQ(disk.Open("dst", OpenMode::kReadWrite, Links::kFollow, &to), 0);
  // The piece is 1000 bytes long and lands at 0, so a destination of 999 bytes grows by one and
  // reserves room, while one of 1000 is overwritten in place and reserves none.
  EXPECT_EQ(PlanCopy(to, 0, 1000, -1).reservesRoom, c.reservesRoom);
}

INSTANTIATE_TEST_SUITE_P(Destinations, RoomChoice,
                         ::testing::Values(RoomCase{"NewOnAMedium", 0, false, false, true},
                                           RoomCase{"PartlyOverwritten", 999, false, false, true},
                                           RoomCase{"OverwrittenInPlace", 1000, false, false,
                                                    false},
                                           RoomCase{"InMemory", 0, true, false, false},
                                           RoomCase{"Device", 0, false, true, false}),
                         CaseName());

}  // namespace
