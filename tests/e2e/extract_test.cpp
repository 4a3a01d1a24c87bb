// The job on real files: which bytes are copied, how many, and when the
// piece does not lie inside the source.
#include <gtest/gtest.h>

#include "e2e/job_run.h"

namespace {

struct CountCase {
  std::string start;
  std::string count;
  int64_t copied;  // -1: the piece does not fit, error 3
  size_t from;     // where the piece starts in the source
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.start << "_" << c.count; }

class Counts : public ::testing::TestWithParam<CountCase> {};

// A source of 1,000 bytes.
TEST_P(Counts, CopiesThePieceOrReportsError3) {
  const CountCase& c = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(1000);
  WriteFile(dir / "big.dat", source);
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", c.start, c.count});
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
  if (c.copied < 0) {
    ExpectError(run, 3);
    // Decided before the destination is touched.
    EXPECT_FALSE(FileExists(dir / "part.dat"));
  } else {
    ExpectCompleted(run, c.copied);
    EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(c.from, static_cast<size_t>(c.copied)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Extract, Counts,
    ::testing::Values(CountCase{"200", "0", 800, 200}, CountCase{"200", "-100", 700, 200},
                      CountCase{"200", "50", 50, 200}, CountCase{"0", "0", 1000, 0},
                      CountCase{"$10", "-$10", 968, 16},
                      // The start at the very end, and one past it.
                      CountCase{"1000", "0", 0, 1000}, CountCase{"1001", "0", -1, 0},
                      // -X with X + POS_ORIGEN equal to the size, and one more.
                      CountCase{"300", "-700", 0, 300}, CountCase{"300", "-701", -1, 0},
                      CountCase{"0", "-1000", 0, 0}, CountCase{"0", "-1001", -1, 0},
                      // A positive count ending at the end, and one byte past it.
                      CountCase{"950", "50", 50, 950}, CountCase{"950", "51", -1, 0},
                      CountCase{"0", "1000", 1000, 0}, CountCase{"0", "1001", -1, 0},
                      CountCase{"1000", "1", -1, 0},
                      // Far outside: no 32-bit wrap-around brings these back in.
                      CountCase{"2147483647", "0", -1, 0},
                      CountCase{"2147483647", "2147483647", -1, 0},
                      CountCase{"0", "-2147483647", -1, 0},
                      CountCase{"999", "-2147483647", -1, 0}));

struct UnopenableCase {
  std::string source;
  std::string destination;
  int error;
};

void PrintTo(const UnopenableCase& c, std::ostream* out) {
  *out << c.source << "_" << c.destination;
}

class Unopenable : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(Unopenable, SourceIsError2AndDestinationError4) {
  const UnopenableCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(100));
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  RunResult run = Zuplan(dir, {c.source, c.destination, "0", "0"});
  ExpectError(run, c.error);
  EXPECT_FALSE(FileExists(dir / "part.dat"));
}

INSTANTIATE_TEST_SUITE_P(Extract, Unopenable,
                         ::testing::Values(UnopenableCase{"none.dat", "part.dat", 2},
                                           UnopenableCase{"folder", "part.dat", 2},
                                           UnopenableCase{"big.dat", "folder", 4},
                                           UnopenableCase{"big.dat", "none/part.dat", 4}));

TEST(Extract, Error3LeavesAnExistingDestinationAlone) {
  TempDir dir;
  WriteFile(dir / "big.dat", PatternBytes(100));
  WriteFile(dir / "part.dat", "old contents");
  SetModificationTime(dir / "part.dat", 1000000000, 5);
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "50", "51"});
  ExpectError(run, 3);
  EXPECT_EQ(ReadFile(dir / "part.dat"), "old contents");
  EXPECT_EQ(ModificationTime(dir / "part.dat").tv_nsec, 5);
}

class BlockSizes : public ::testing::TestWithParam<int64_t> {};

// Whole blocks and a remainder, coded across the block boundaries.
TEST_P(BlockSizes, CopiesEveryByteOfThePiece) {
  const int64_t count = GetParam();
  TempDir dir;
  const std::string source = PatternBytes(static_cast<size_t>(count) + 40, 3);
  WriteFile(dir / "big.dat", source);
  // A longer destination must end right after the piece.
  WriteFile(dir / "part.dat", std::string(static_cast<size_t>(count) + 5000, 'x'));
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "17", std::to_string(count), "$A5", "/P"});
  ExpectCompleted(run, count);
  EXPECT_TRUE(ReadFile(dir / "part.dat") ==
              Coded(source.substr(17, static_cast<size_t>(count)), 0xA5));
}

INSTANTIATE_TEST_SUITE_P(Extract, BlockSizes,
                         ::testing::Values(1, 32767, 32768, 32769, 65536, 65537, 100000));

class XorCodes : public ::testing::TestWithParam<std::string> {};

TEST_P(XorCodes, CodingTwiceGivesTheSourceBack) {
  TempDir dir;
  const std::string source = PatternBytes(70000, 11);
  WriteFile(dir / "big.dat", source);
  RunResult once = Zuplan(dir, {"big.dat", "coded.dat", "0", "0", GetParam()});
  ExpectCompleted(once, 70000);
  RunResult twice = Zuplan(dir, {"coded.dat", "plain.dat", "0", "0", GetParam()});
  ExpectCompleted(twice, 70000);

  const std::string& text = GetParam();
  int code = text == "-1"     ? -1
             : text[0] == '$' ? std::stoi(text.substr(1), nullptr, 16)
                              : std::stoi(text);
  EXPECT_TRUE(ReadFile(dir / "coded.dat") == Coded(source, code));
  EXPECT_TRUE(ReadFile(dir / "plain.dat") == source);
}

INSTANTIATE_TEST_SUITE_P(Extract, XorCodes,
                         ::testing::Values("-1", "0", "1", "$2A", "128", "255", "$ff"));

TEST(Extract, NoCodeGivenCopiesThePlainBytes) {
  TempDir dir;
  const std::string source = PatternBytes(500);
  WriteFile(dir / "big.dat", source);
  // Parameter 5 is a switch here, not a code.
  RunResult run = Zuplan(dir, {"big.dat", "part.dat", "100", "0", "/P"});
  ExpectCompleted(run, 400);
  EXPECT_EQ(ReadFile(dir / "part.dat"), source.substr(100));
}

}  // namespace
