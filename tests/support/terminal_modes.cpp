/*
 * Reads a terminal's modes through its device path, either once per call or repeatedly on a thread
 * that counts what it finds. Both the watch and the single look share one test for key mode, and a
 * terminal that cannot be read counts as not being in it.
 */
#include "support/terminal_modes.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's modes at `path`, looked at without taking it as the
// controlling terminal.
bool ModesAt(const std::string& path, struct termios* modes, long* disabled = nullptr) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = tcgetattr(fd, modes) == 0;
  if (disabled != nullptr) *disabled = fpathconf(fd, _PC_VDISABLE);
  ::close(fd);
  return read;
}

bool KeyMode(int fd) {
  struct termios modes;
  if (tcgetattr(fd, &modes) != 0) return false;
  // Either flag missing is enough, so a program that only turns echo off counts too.
  return (modes.c_lflag & ICANON) == 0 || (modes.c_lflag & ECHO) == 0;
}

}  // namespace

ModeWatch::ModeWatch(const std::string& path) {
  // Opened to look only: never read, so it takes no key.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return;
  thread_ = std::thread([this] {
    while (!stop_) {
      if (KeyMode(fd_)) ++looksInKeyMode_;
      ++looks_;
    }
  });
}

ModeWatch::~ModeWatch() {
  // The thread must have ended before fd_ closes, as it looks through that descriptor.
  Stop();
  if (fd_ >= 0) ::close(fd_);
}

void ModeWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool TerminalInKeyMode(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool keyMode = KeyMode(fd);
  ::close(fd);
  return keyMode;
}

int QuitCharacter(const std::string& path) {
  struct termios modes;
  return ModesAt(path, &modes) ? modes.c_cc[VQUIT] : -1;
}

bool QuitCharacterOff(const std::string& path) {
  struct termios modes;
  long disabled = -1;
  if (!ModesAt(path, &modes, &disabled)) return false;
  // fpathconf also gives -1 when it fails or has no value to report, so the system's constant
  // stands in.
  if (disabled == -1) disabled = _POSIX_VDISABLE;
  return modes.c_cc[VQUIT] == static_cast<cc_t>(disabled);
}
