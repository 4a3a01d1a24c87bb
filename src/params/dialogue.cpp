#include "params/dialogue.h"

#include <string>

#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "params/line_editor.h"
#include "params/parse_number.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr uint8_t kSourceWidth = 50;
constexpr uint8_t kDestinationWidth = 40;
constexpr uint8_t kNumberWidth = 15;
constexpr uint8_t kCodingWidth = 5;

void NextQuestion() {
  WriteLineEnd();
  WriteLineEnd();
}

}  // namespace

void ReadNumber(int32_t& value, uint8_t fieldWidth, int32_t min, int32_t max) {
  int startColumn = CursorColumn();
  std::string text;
  for (;;) {
    MoveCursor(startColumn, CursorRow());
    EditLine(text, fieldWidth);
    int32_t number;
    bool valid = ParseNumber(text, &number);
    if (text.empty()) {
      value = min - 1;
      return;
    }
    if (valid && number >= min && number <= max) {
      value = number;
      return;
    }
    // A script's next line answers the next field, not this one again:
    // every answer after it would land one field off.
    if (!KeysAreTyped()) FailWith(1);
  }
}

void AskParameters() {
  WriteText(Catalogue.InterfaceText[3]);
  EditLine(TheJob.ORIGEN, kSourceWidth);
  if (TheJob.ORIGEN.empty()) AbortByUser();
  NextQuestion();

  WriteText(Catalogue.InterfaceText[4]);
  EditLine(TheJob.DESTINO, kDestinationWidth);
  if (TheJob.DESTINO.empty()) TheJob.DESTINO = TheJob.ORIGEN;
  // Typed on a code page 437 screen; the system's file names are UTF-8, as
  // the command line gives them.
  TheJob.ORIGEN = cp437::ToUtf8(TheJob.ORIGEN);
  TheJob.DESTINO = cp437::ToUtf8(TheJob.DESTINO);
  NextQuestion();

  int32_t number;
  WriteText(Catalogue.InterfaceText[5]);
  ReadNumber(number, kNumberWidth, 0, INT32_MAX);
  if (number == -1) AbortByUser();
  TheJob.POS_ORIGEN = number;
  NextQuestion();

  WriteText(Catalogue.InterfaceText[6]);
  ReadNumber(number, kNumberWidth, INT32_MIN + 1, INT32_MAX);
  if (number == INT32_MIN) AbortByUser();
  TheJob.CUANTO = number;
  NextQuestion();

  WriteText(Catalogue.InterfaceText[7]);
  ReadNumber(number, kCodingWidth, 0, 255);
  TheJob.BYTE_CODIF = number;
}
