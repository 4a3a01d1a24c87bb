#include "job/job_questions.h"

#include <cstdint>

#include "job/job.h"
#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/key_codes.h"

namespace {

// What a script is told it did not answer when its input ends at a question.
constexpr char kQuestionAnswer[] = "the question";

uint8_t FoldToUpper(uint8_t code) {
  return (code >= 'a' && code <= 'z') ? static_cast<uint8_t>(code - 'a' + 'A') : code;
}

// Writes the question and reads answers until one is accepted; extended
// keys count by their scan code.
uint8_t Ask(Interface question, bool (*accepted)(uint8_t)) {
  WriteText(Catalogue.Text(question));
  AwaitAnswerTo(kQuestionAnswer);
  uint8_t key;
  do {
    key = FoldToUpper(ReadAnswerKey());
  } while (key == 0 || !accepted(key));
  AwaitAnswerTo({});
  return key;
}

// A letter of the catalogue as the key code that answers with it.
uint8_t AnswerKey(Letter letter) { return static_cast<uint8_t>(Catalogue.Key(letter)); }

}  // namespace

void ConfirmReplacingTheSource() {
  const uint8_t answer = Ask(Interface::kSameFileQuestion, [](uint8_t key) {
    return key == AnswerKey(Letter::kSameFileYes) || key == AnswerKey(Letter::kSameFileNo);
  });
  if (answer == AnswerKey(Letter::kSameFileNo)) AbortByUser();
}

void AskAboutExistingDestination(RunState& run) {
  if (!TheJob.askIfDestinationExists) return;
  const uint8_t answer = Ask(Interface::kDestinationExistsQuestion, [](uint8_t key) {
    return key == kEsc || key == AnswerKey(Letter::kOverwrite) || key == AnswerKey(Letter::kAppend);
  });
  if (answer == kEsc) AbortByUser();
  if (answer == AnswerKey(Letter::kAppend)) run.appending = true;
}
