#include "messages/language.h"

#include "messages/catalogue.h"
#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/program_end.h"

void LoadLanguage() { Catalogue = BuiltinCatalogue(); }

void ShowHelp() {
  ShowTitle();
  const auto& lines = BuiltinLanguageLines();
  for (size_t i = 1; i < lines.size() && lines[i][0] != ';'; ++i) {
    WriteText(lines[i]);
    WriteLineEnd();
  }
  EndProgram(0);
}
