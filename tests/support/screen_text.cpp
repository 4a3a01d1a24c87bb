/*
 * Reads text and colour from a captured screen. ScreenRow picks a line and Centered builds the row
 * a test expects, while StyleAt walks the capture from the top, passing colour sequences to
 * ApplySgr and keeping one running style until it reaches the wanted cell. ForegroundAt is StyleAt
 * reduced to the colour.
 */
#include "support/screen_text.h"

#include <cstdlib>
#include <sstream>

namespace {

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  // A UTF-8 continuation byte is 10xxxxxx.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Applies the parameters of one SGR sequence to the style.
void ApplySgr(const std::string& parameters, CellStyle* style) {
  std::istringstream list(parameters);
  std::string item;
  bool any = false;
  while (std::getline(list, item, ';')) {
    any = true;
    // An empty item counts as 0, a full reset: "1;;5" ends blinking but not bold.
    int code = item.empty() ? 0 : std::atoi(item.c_str());
    if (code == 0) *style = CellStyle{};
    else if (code == 39) style->foreground = 39;
    else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) style->foreground = code;
    else if (code == 5) style->blinking = true;
    else if (code == 25) style->blinking = false;
    else if (code == 1) style->bold = true;
    else if (code == 22) style->bold = false;
    else if (code == 38) return;  // 256 or true colours: none of ours
  }
  // ESC[m has no items at all and means a reset too.
  if (!any) *style = CellStyle{};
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
  // Ten characters give column 36, thus 35 blanks before and 35 after. Beyond 82 the unsigned
  // subtraction would wrap, so such a text starts at column 1.
  size_t column = length <= 82 ? (82 - length) / 2 : 1;
  return std::string(column > 0 ? column - 1 : 0, ' ') + text;
}

CellStyle StyleAt(const std::string& capture, int column, int row) {
  CellStyle style;
  int line = 1, cell = 1;
  for (size_t i = 0; i < capture.size();) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      size_t end = capture.find_first_of(
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), &style);
      // A sequence fills no cell, so the cell count stays as it was.
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      ++line;
      cell = 1;
      ++i;
      continue;
    }
    if (line == row && cell == column) return style;
    // One cell per character: skip the continuation bytes of UTF-8.
    ++i;
    while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80) ++i;
    ++cell;
  }
  return CellStyle{-1, false, false};
}

int ForegroundAt(const std::string& capture, int column, int row) {
  return StyleAt(capture, column, row).foreground;
}
