#include "messages/screen_reports.h"

#include <string>

#include "messages/catalogue.h"
#include "platform/console.h"
#include "platform/own_program.h"
#include "platform/program_end.h"

void WriteCentered(std::string_view text) {
  // (81 - L) / 2 rounded half away from zero; a column off the screen (a
  // text over 80 characters) leaves the cursor where it stands.
  int length = static_cast<int>(text.size());
  int column = length <= 82 ? (82 - length) / 2 : 0;
  MoveCursor(column, CursorRow());
  WriteText(text);
  WriteLineEnd();
}

void ShowTitle() {
  ClearScreen();
  WriteLineEnd();
  SetTextColor(kTitleColor);
  WriteCentered(Catalogue.InterfaceText[1] + kVersionText + std::string(SystemCredit()));
  SetTextColor(kNormalColor);
  WriteLineEnd();
  WriteLineEnd();
}

void AbortByUser() {
  ShowTitle();
  WriteCentered(Catalogue.InterfaceText[2]);
  EndProgram(1);
}

namespace {

void ShowErrorReport(int number) {
  ShowTitle();
  SetTextColor(kErrorColor);
  WriteCentered(Catalogue.ErrorText[0]);
  WriteCentered(Catalogue.ErrorText[number]);
}

}  // namespace

void FailWith(int number) {
  ShowErrorReport(number);
  EndProgram(number);
}

void FailWith(int number, std::string_view name, std::string_view reason) {
  ShowErrorReport(number);
  EndProgram(number, DiagnosticLine(name, reason));
}
