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
  // 82 instead of 81 does the rounding: 6 characters give 76 / 2 = 38 for 37.5. From 81 characters
  // on the column is 0.
  int column = length <= 82 ? (82 - length) / 2 : 0;
  MoveCursor(column, CursorRow());
  WriteText(text);
  WriteLineEnd();
}

void ShowTitle() {
  ClearScreen();
  WriteLineEnd();
  SetTextColor(kTitleColor);
  WriteCentered(Catalogue.Text(Interface::kTitle) + kVersionText + std::string(SystemCredit()));
  SetTextColor(kNormalColor);
  WriteLineEnd();
  WriteLineEnd();
}

void AbortByUser() {
  ShowTitle();
  WriteCentered(Catalogue.Text(Interface::kAbortedByUser));
  EndProgram(kExitAborted, EarlyEndLine("aborted by the user"));
}

namespace {

void ShowErrorReport(Error error) {
  ShowTitle();
  // Set after ShowTitle, which leaves the normal colour behind.
  SetTextColor(kErrorColor);
  WriteCentered(Catalogue.Text(Error::kHeader));
  WriteCentered(Catalogue.Text(error));
}

int ExitCode(Error error) { return static_cast<int>(error); }

}  // namespace

void FailWith(Error error) {
  ShowErrorReport(error);
  EndProgram(ExitCode(error));
}

void FailWith(Error error, std::string_view name, std::string_view reason) {
  ShowErrorReport(error);
  EndProgram(ExitCode(error), DiagnosticLine(name, reason));
}

void FailWithNote(Error error, std::string_view note) {
  ShowErrorReport(error);
  EndProgram(ExitCode(error), DiagnosticNote(note));
}
