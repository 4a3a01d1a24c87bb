/*
 * Renders the screen as text: blank rows at the end are cut, those in between stay as empty lines.
 */
#include "platform/final_screen.h"

#include "platform/cp437.h"

namespace {

std::string RowWithoutTrailingBlanks(const ScreenModel& screen, int row) {
  std::string text = screen.RowText(row);
  // In an all-blank row npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string FinalScreenText(const ScreenModel& screen) {
  int last = screen.Rows();
  while (last > 0 && RowWithoutTrailingBlanks(screen, last).empty()) --last;
  std::string text;
  for (int row = 1; row <= last; ++row) {
    text += cp437::ToUtf8(RowWithoutTrailingBlanks(screen, row));
    text += '\n';
  }
  return text;
}
