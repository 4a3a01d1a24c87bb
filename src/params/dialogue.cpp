#include "params/dialogue.h"

#include <string>

#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "params/answer_fault.h"
#include "params/line_editor.h"
#include "params/parse_number.h"
#include "params/refused_parameter.h"
#include "params/written_answer.h"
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

// Typed at a terminal, or written by a script as a line of its own.
void ReadField(std::string_view parameter, std::string& text, uint8_t width) {
  AwaitAnswerTo(parameter);
  if (KeysAreTyped()) EditLine(text, width, parameter);
  else TakeWrittenAnswer(parameter, text, FieldWidthAtCursor(width));
}

}  // namespace

void ReadNumber(std::string_view parameter, int32_t& value, uint8_t fieldWidth, int32_t min,
                int32_t max) {
  int startColumn = CursorColumn();
  std::string text;
  for (;;) {
    MoveCursor(startColumn, CursorRow());
    ReadField(parameter, text, fieldWidth);
    int32_t number;
    NumberFault fault;
    bool valid = ParseNumber(text, &number, &fault);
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
    if (KeysAreTyped()) {
      // The typed line stays on the screen above: the user is told why.
      if (LinesAreTyped()) {
        SayAside(TypeAgainLine(
            parameter, "is " + WhyNumberRefused(valid ? NumberFault::kNone : fault, min, max)));
      }
      continue;
    }
    // Typed on a code page 437 screen; told as the script wrote it.
    if (!valid) RefuseNumber(parameter, cp437::ToUtf8(text), fault);
    RefuseOutsideRange(parameter, cp437::ToUtf8(text), min, max);
  }
}

namespace {

void AskNames() {
  WriteText(Catalogue.Text(Interface::kSourcePrompt));
  ReadField("ORIGEN", TheJob.ORIGEN, kSourceWidth);
  if (TheJob.ORIGEN.empty()) AbortByUser();
  NextQuestion();

  WriteText(Catalogue.Text(Interface::kDestinationPrompt));
  ReadField("DESTINO", TheJob.DESTINO, kDestinationWidth);
  if (TheJob.DESTINO.empty()) TheJob.DESTINO = TheJob.ORIGEN;
  // Typed on a code page 437 screen; the system's file names are UTF-8, as
  // the command line gives them.
  TheJob.ORIGEN = cp437::ToUtf8(TheJob.ORIGEN);
  TheJob.DESTINO = cp437::ToUtf8(TheJob.DESTINO);
  NextQuestion();
}

// An empty field gives one below the least number taken: for the start
// and the count, that abandons the job; for the XOR byte, -1 is no coding.
void AskNumbers() {
  int32_t number;
  WriteText(Catalogue.Text(Interface::kPositionPrompt));
  ReadNumber("POS_ORIGEN", number, kNumberWidth, 0, INT32_MAX);
  if (number == -1) AbortByUser();
  TheJob.POS_ORIGEN = number;
  NextQuestion();

  WriteText(Catalogue.Text(Interface::kCountPrompt));
  ReadNumber("CUANTO", number, kNumberWidth, INT32_MIN + 1, INT32_MAX);
  if (number == INT32_MIN) AbortByUser();
  TheJob.CUANTO = number;
  NextQuestion();

  WriteText(Catalogue.Text(Interface::kCodingPrompt));
  ReadNumber("BYTE_CODIF", number, kCodingWidth, 0, 255);
  TheJob.BYTE_CODIF = number;
}

}  // namespace

void AskParameters() {
  AskNames();
  AskNumbers();
  AwaitAnswerTo({});
}
