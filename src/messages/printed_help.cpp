#include "messages/printed_help.h"

#include <string>

#include "messages/catalogue.h"
#include "messages/language.h"
#include "messages/language_text.h"
#include "platform/cp437.h"
#include "platform/plain_output.h"
#include "platform/program_end.h"
#include "platform/shell_quote.h"

void PrintHelp() {
  std::string text;
  // Every byte as its glyph, as on the screen: no control byte goes out.
  for (const std::string& line : HelpFromLanguageFile(FoundLanguageFileContent())) {
    text += cp437::ToUtf8(line);
    text += '\n';
  }
  EndProgram(PrintPlainText(text) ? kExitCompleted : kExitReaderGone);
}

void PrintVersion() {
  // Which file the texts and letters come from, so that a translator sees
  // whether the one just written is read.
  const std::string language = FoundLanguageFileName();
  const bool read =
      PrintPlainText(std::string("zuplan ") + kVersion +
                     "\nCuts a piece out of one file into another, optionally XOR-coded.\n" +
                     (language.empty() ? std::string("Language file: none, the built-in texts")
                                       : "Language file: " + ShellQuoted(language)) +
                     "\n");
  EndProgram(read ? kExitCompleted : kExitReaderGone);
}
