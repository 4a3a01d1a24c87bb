// The language files shipped beside the default: each one a whole
// translation, read by the program exactly as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/catalogue.h"
#include "messages/language_text.h"
#include "support/files.h"
#include "support/language_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find("\r\n", start);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(ShippedLanguages, EnglishHasEverySlotWholeAndLettersThatDoNotClash) {
  const std::string file = ReadFile(ZUPLAN_LANGUAGES "/english.LNG");
  const std::vector<std::string> lines = Lines(file);
  const std::vector<std::string> defaults = DefaultLanguageFixtureLines();
  // Laid out line for line as the default, every line ended by CR LF.
  ASSERT_EQ(lines.size(), defaults.size());
  ASSERT_EQ(file.substr(file.size() - 2), "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    // Headers where the default has them, with the same digit.
    const bool header = defaults[i].size() >= 2 && defaults[i][0] == '[';
    EXPECT_EQ(lines[i].size() >= 2 && lines[i][0] == '[', header) << "line " << i + 1;
    if (header) {
      EXPECT_EQ(lines[i][1], defaults[i][1]) << "line " << i + 1;
    }
    EXPECT_EQ(lines[i].empty(), defaults[i].empty()) << "line " << i + 1;
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
  }
  MessageCatalogue catalogue = CatalogueFromLanguageFile(file);
  // No text is cut: each slot holds its whole line.
  for (size_t slot = 1; slot <= 11; ++slot)
    EXPECT_EQ(catalogue.InterfaceText[slot], lines[20 + slot]);
  for (size_t slot = 0; slot <= 7; ++slot) EXPECT_EQ(catalogue.ErrorText[slot], lines[34 + slot]);
  // Prompts and questions end in a blank, as the default's do.
  for (size_t slot = 3; slot <= 9; ++slot) EXPECT_EQ(catalogue.InterfaceText[slot].back(), ' ');
  const auto& letter = catalogue.KeyLetter;
  EXPECT_EQ(std::string(letter.begin() + 1, letter.end()), "YNOAR");
  // Yes and no differ, overwrite and append differ, and so do the switches.
  EXPECT_NE(catalogue.Key(Letter::kSameFileYes), catalogue.Key(Letter::kSameFileNo));
  EXPECT_NE(catalogue.Key(Letter::kOverwrite), catalogue.Key(Letter::kAppend));
  EXPECT_NE(catalogue.Key(Letter::kOverwrite), catalogue.Key(Letter::kOverwriteUnasked));
  EXPECT_NE(catalogue.Key(Letter::kAppend), catalogue.Key(Letter::kOverwriteUnasked));
  // The questions show the letters that answer them, and the help the switches.
  EXPECT_NE(catalogue.Text(Interface::kSameFileQuestion).find("(Y/N)"), std::string::npos);
  EXPECT_NE(catalogue.Text(Interface::kDestinationExistsQuestion).find("(O/A)"), std::string::npos);
  std::vector<std::string> help = HelpFromLanguageFile(file);
  ASSERT_EQ(help.size(), 17u);
  EXPECT_EQ(help[2], "zuplan [SOURCE DEST START COUNT [XOR_BYTE]] [[/|-]O] [[/|-]A|R]");
}

}  // namespace
