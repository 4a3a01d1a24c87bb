/*
 * Mounts file systems in a private mount namespace and runs the tested program as a child process.
 * CanMount has to come first, since it moves this process into that namespace; children forked
 * later inherit it and see the same mounts. StartProgram hands back a pid and two file paths,
 * which WaitForProgram turns into an exit status and the captured text.
 */
#include "fault_support.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "support/files.h"

bool CanMount() {
  static const bool canMount = [] {
    if (geteuid() != 0) return false;
    if (unshare(CLONE_NEWNS) != 0) return false;
    // Mounts made here must not reach the rest of the system.
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return canMount;
}

bool MountTmpfs(const std::string& directory, size_t bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  // The size goes in as plain digits: 65536 gives size=65536,mode=0777, where the mode lets every
  // user write in the root of the mount.
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  return mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool RemountReadOnly(const std::string& directory) {
  return mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void Unmount(const std::string& directory) { umount2(directory.c_str(), MNT_DETACH); }

BackgroundProgram StartProgram(const std::vector<std::string>& arguments,
                               const std::string& directory, const std::string& inputFile) {
  static int counter = 0;
  BackgroundProgram program;
  std::string stem = directory + "/.run" + std::to_string(counter++);
  program.outPath = stem + ".out";
  program.errPath = stem + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // The input file and both output files are opened before chdir, so relative names resolve from
    // the caller's directory.
    int in = open(inputFile.empty() ? "/dev/null" : inputFile.c_str(), O_RDONLY);
    int out = open(program.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(program.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit codes 125 to 127 mark a child that never became the program: no files, no directory, no
    // exec.
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZUPLAN_BINARY));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZUPLAN_BINARY, argv.data());
    _exit(127);
  }
  program.pid = pid;
  return program;
}

ProgramOutcome WaitForProgram(const BackgroundProgram& program) {
  ProgramOutcome outcome;
  int status = 0;
  while (waitpid(program.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.out = ReadFile(program.outPath);
  outcome.err = ReadFile(program.errPath);
  // Both files go once read, so a program can be waited for only once.
  unlink(program.outPath.c_str());
  unlink(program.errPath.c_str());
  return outcome;
}

int64_t NowMicroseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}
