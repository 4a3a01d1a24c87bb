// The keyboard is standard input's terminal, opened as a description of the
// console's own: through /dev/tty where standard input is the controlling
// terminal, by its name where it is another one, and never the controlling
// terminal when standard input is not that.
#include "platform/posix/keyboard_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/named_case.h"

namespace {

enum class Input { kControllingTerminal, kOtherTerminal, kPipe };

struct KeyboardCase : NamedCase {
  Input input;
};

// A new pseudo-terminal's own end, its terminal's name in `name`; -1 on
// failure. It stays open until the process ends: the terminal would hang up.
int OpenPseudoTerminal(std::string* name) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  *name = ::ptsname(master);
  return master;
}

// A terminal of a pseudo-terminal, that of this session (TIOCSCTTY) or not.
int OpenTerminal(std::string* name, bool controlling) {
  if (OpenPseudoTerminal(name) < 0) return -1;
  const int fd = ::open(name->c_str(), O_RDWR | O_NOCTTY);
  if (fd >= 0 && controlling && ::ioctl(fd, TIOCSCTTY, 0) != 0) return -1;
  return fd;
}

// What went wrong with standard input on the terminal `name` ("" for a
// pipe), the session's own where `controlling`; empty when nothing did.
std::string Fault(const std::string& name, bool controlling) {
  dev_t device = 0;
  const int fd = OpenKeyboardTerminal(&device);
  if (name.empty()) return fd == -1 ? "" : "a pipe gave a terminal";
  if (fd < 0 || fd == STDIN_FILENO) return "no description of its own";
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0 || device != input.st_rdev) return "another device number";
  // A size set through the one is the size the other reads.
  struct winsize set {};
  set.ws_row = 31;
  set.ws_col = 97;
  struct winsize got {};
  if (::ioctl(fd, TIOCSWINSZ, &set) != 0 || ::ioctl(STDIN_FILENO, TIOCGWINSZ, &got) != 0 ||
      got.ws_row != 31 || got.ws_col != 97) {
    return "another terminal";
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 ||
      (::fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) != 0) {
    return "flags shared with standard input";
  }
  char opened[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (::readlink(link.c_str(), opened, sizeof opened - 1) < 0) return "no name";
  const std::string wanted = controlling ? "/dev/tty" : name;
  return opened == wanted ? "" : std::string("opened as ") + opened + ", not " + wanted;
}

// In a session of its own, with standard input on what `input` says.
std::string FaultInSession(Input input) {
  if (::setsid() < 0) return "no session";
  std::string name;
  int fd = -1;
  if (input == Input::kPipe) {
    int ends[2];
    if (::pipe(ends) == 0) fd = ends[0];
  } else {
    std::string other;
    // Another terminal is the session's: /dev/tty would open that one.
    if (input == Input::kOtherTerminal && OpenTerminal(&other, true) < 0) return "no terminal";
    fd = OpenTerminal(&name, input == Input::kControllingTerminal);
  }
  if (fd < 0 || ::dup2(fd, STDIN_FILENO) != STDIN_FILENO) return "no standard input";
  return Fault(name, input == Input::kControllingTerminal);
}

class KeyboardTerminalTest : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardTerminalTest, IsStandardInputsTerminalInADescriptionOfItsOwn) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const std::string fault = FaultInSession(GetParam().input);
    (void)!::write(report[1], fault.data(), fault.size());
    _exit(0);
  }
  ::close(report[1]);
  std::string fault;
  char bytes[256];
  for (ssize_t n; (n = ::read(report[0], bytes, sizeof bytes)) > 0;)
    fault.append(bytes, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KeyboardTerminalTest,
    ::testing::Values(KeyboardCase{"TheControllingTerminal", Input::kControllingTerminal},
                      KeyboardCase{"AnotherThanTheControllingOne", Input::kOtherTerminal},
                      KeyboardCase{"APipe", Input::kPipe}),
    CaseName());

}  // namespace
