// Names a user or another program can put in the job's way: very long
// names, and a symbolic link planted under the temporary name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/job_run.h"

namespace {

// A relative name of exactly `length` bytes made of directories of at most
// 200 bytes each, so that every one of them is a name the system accepts.
std::string LongPath(const TempDir& dir, char letter, size_t length) {
  std::string path;
  while (length - path.size() > 201) {
    path += std::string(199, letter) + "/";
  }
  std::filesystem::create_directories(dir / path);
  path += std::string(length - path.size(), letter);
  return path;
}

class LongNames : public ::testing::TestWithParam<size_t> {};

TEST_P(LongNames, AreUsedWholeOnTheCommandLine) {
  TempDir dir;
  std::string source = LongPath(dir, 's', GetParam());
  std::string destination = LongPath(dir, 'd', GetParam());
  ASSERT_EQ(source.size(), GetParam());
  std::string data = PatternBytes(70000);
  WriteFile(dir / source, data);
  RunResult run = RunProgram(ZUPLAN_BINARY, {source, destination, "5", "0"}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir / destination) == data.substr(5));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNames, ::testing::Values(300, 4000));

TEST(HostileNames, AComponentTooLongForTheSystemIsRefusedNeverCut) {
  TempDir dir;
  std::string tooLong(300, 'x');
  WriteFile(dir / "src.dat", PatternBytes(1000));
  RunResult asSource = RunProgram(ZUPLAN_BINARY, {tooLong, "dst.dat", "0", "0"}, dir.path());
  EXPECT_EQ(asSource.exitCode, 2) << asSource.out << asSource.err;
  RunResult asDestination = RunProgram(ZUPLAN_BINARY, {"src.dat", tooLong, "0", "0"}, dir.path());
  EXPECT_EQ(asDestination.exitCode, 4) << asDestination.out << asDestination.err;
  // No file under a shortened name, nor anything else new.
  std::vector<std::string> entries = Entries(dir.path());
  EXPECT_EQ(entries, std::vector<std::string>{"src.dat"});
}

TEST(HostileNames, APathBeyondTheSystemsLimitIsRefused) {
  TempDir dir;
  // Names the existing source, but through more bytes than a path may hold.
  std::string tooLong;
  while (tooLong.size() < 5000) tooLong += "./";
  tooLong += "src.dat";
  WriteFile(dir / "src.dat", PatternBytes(1000));
  RunResult run = RunProgram(ZUPLAN_BINARY, {tooLong, "dst.dat", "0", "0"}, dir.path());
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_FALSE(FileExists(dir / "dst.dat"));
}

// Where the planted link points, and the switches of the replacing job.
struct PlantedLink : NamedCase {
  bool targetExists;
  std::vector<std::string> switches;
};

class TemporaryNameLink : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(TemporaryNameLink, IsNeverFollowed) {
  TempDir dir;
  std::string source = PatternBytes(5000);
  WriteFile(dir / "big.dat", source);
  if (GetParam().targetExists) WriteFile(dir / "victim.dat", "precious");
  ASSERT_EQ(symlink("victim.dat", (dir / kTemporary).c_str()), 0);
  std::vector<std::string> arguments = {"big.dat", "big.dat", "100", "0"};
  for (const auto& s : GetParam().switches) arguments.push_back(s);
  RunResult run = RunProgram(ZUPLAN_BINARY, arguments, dir.path(), "S");
  EXPECT_EQ(run.exitCode, 4) << run.out << run.err;
  EXPECT_EQ(run.out.find(kCompletion), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "big.dat"), source);
  if (GetParam().targetExists) {
    EXPECT_EQ(ReadFile(dir / "victim.dat"), "precious");
  } else {
    EXPECT_FALSE(FileExists(dir / "victim.dat"));
  }
  struct stat info;
  ASSERT_EQ(lstat((dir / kTemporary).c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Links, TemporaryNameLink,
                         ::testing::Values(PlantedLink{"ToAFile", true, {}},
                                           PlantedLink{"ToNothing", false, {}},
                                           PlantedLink{"ToAFileOverwriting", true, {"/P"}},
                                           PlantedLink{"ToAFileAppending", true, {"/A"}},
                                           PlantedLink{"ToNothingAppending", false, {"/A"}}),
                         CaseName());

}  // namespace
