#include "support/screen_text.h"

#include <cstdlib>
#include <sstream>

namespace {

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Applies the parameters of one SGR sequence to the foreground.
void ApplySgr(const std::string& parameters, int* foreground) {
  std::istringstream list(parameters);
  std::string item;
  bool any = false;
  while (std::getline(list, item, ';')) {
    any = true;
    int code = item.empty() ? 0 : std::atoi(item.c_str());
    if (code == 0 || code == 39) *foreground = 39;
    else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) *foreground = code;
    else if (code == 38) return;  // 256 or true colours: none of ours
  }
  if (!any) *foreground = 39;
}

}  // namespace

std::string ScreenRow(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return {};
}

std::string Centered(const std::string& text) {
  size_t length = CharacterCount(text);
  size_t column = length <= 82 ? (82 - length) / 2 : 1;
  return std::string(column > 0 ? column - 1 : 0, ' ') + text;
}

int ForegroundAt(const std::string& capture, int column, int row) {
  int foreground = 39;
  int line = 1, cell = 1;
  for (size_t i = 0; i < capture.size();) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = capture.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), &foreground);
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      ++line;
      cell = 1;
      ++i;
      continue;
    }
    if (line == row && cell == column) return foreground;
    // One cell per character: skip the continuation bytes of UTF-8.
    ++i;
    while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80) ++i;
    ++cell;
  }
  return -1;
}
