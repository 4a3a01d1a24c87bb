// The English language file as translators' editors save it, beside the
// program on a real disk: what of it is read, and the line on standard
// error when it gives nothing or holds a header of no known section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/job_run.h"
#include "support/named_case.h"

namespace {

std::string English() { return ReadFile(ZUPLAN_LANGUAGES "/english.LNG"); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The shipped file is ASCII: each byte is one UTF-16 unit.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string file = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char byte : ascii) file += bigEndian ? std::string{'\0', byte} : std::string{byte, '\0'};
  return file;
}

const std::string kEnglishHelp = "To run this program, type:";
const std::string kEnglishError = "!!! An error has occurred !!!";
const std::string kSpanishHelp = "Para ejecutar este programa, simplemente teclea:";
const std::string kSpanishError = "¡¡¡ Se ha producido un error !!!";

struct SavedCase : NamedCase {
  std::string file;
  std::string helpRow;   // row 5 of the help
  std::string errorRow;  // row 5 of an error's report
  std::string told;      // standard error after "zuplan: NAME: "; empty: nothing
};

class SavedLanguageFile : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedLanguageFile, GivesItsTextsOrIsPassedOverWithALine) {
  const SavedCase& c = GetParam();
  TempDir dir;
  std::string program = CopyProgram(ZUPLAN_BINARY, dir.path());
  WriteFile(dir / "zuplan.LNG", c.file);
  const std::string told =
      c.told.empty() ? "" : "zuplan: " + (dir / "zuplan.LNG") + ": " + c.told + "\n";

  RunResult help = RunProgram(program, {"/?"}, dir.path());
  EXPECT_EQ(help.exitCode, 0) << Shown(help);
  EXPECT_EQ(ScreenRow(help.out, 5), c.helpRow) << Shown(help);
  EXPECT_EQ(help.err, told);

  RunResult error = RunProgram(program, {"nosuch.dat", "b.dat", "0", "0"}, dir.path());
  EXPECT_EQ(error.exitCode, 2) << Shown(error);
  EXPECT_EQ(ScreenRow(error.out, 5), Centered(c.errorRow)) << Shown(error);
  EXPECT_EQ(error.err, told + "zuplan: nosuch.dat: No such file or directory\n");
  // Never written over, whatever it gave.
  EXPECT_TRUE(ReadFile(dir / "zuplan.LNG") == c.file);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"zuplan", "zuplan.LNG"}));
}

const std::string kNoHeader = "no section header such as [1 Help] found; passed over";

INSTANTIATE_TEST_SUITE_P(
    Forms, SavedLanguageFile,
    ::testing::Values(
        SavedCase{"LineFeedOnly", Replaced(English(), "\r\n", "\n"), kEnglishHelp, kEnglishError,
                  ""},
        SavedCase{"CarriageReturnLineFeed", English(), kEnglishHelp, kEnglishError, ""},
        SavedCase{"CarriageReturnAlone", Replaced(English(), "\r\n", "\r"), kEnglishHelp,
                  kEnglishError, ""},
        // One line ended by LF alone in a CR LF file: the LF stays in the
        // line, so the header takes the help's first line along.
        SavedCase{"MixedLineEnds", Replaced(English(), "[1 Help]\r\n", "[1 Help]\n"), "",
                  kEnglishError, ""},
        SavedCase{"Utf16LittleEndian", Utf16(English(), false), kEnglishHelp, kEnglishError, ""},
        SavedCase{"Utf16BigEndian", Utf16(English(), true), kEnglishHelp, kEnglishError, ""},
        SavedCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + English(), kEnglishHelp, kEnglishError,
                  ""},
        // Section 2 is never found, nor 3 and 4 after it: the help alone is
        // the file's.
        SavedCase{"MistypedHeader", Replaced(English(), "[2 Interface]", "[Interface 2]"),
                  kEnglishHelp, kSpanishError,
                  "no such section: [Interface 2] (a header's second character is its number, 1 "
                  "to 4)"},
        SavedCase{"RandomBytes", NoiseBytes(4096, 29), kSpanishHelp, kSpanishError, kNoHeader},
        SavedCase{"Empty", "", kSpanishHelp, kSpanishError, kNoHeader},
        // A partial translation: the help and the interface texts, the
        // errors built in.
        SavedCase{"Partial", English().substr(0, English().find("[3 Errors]")), kEnglishHelp,
                  kSpanishError, ""}),
    CaseName());

}  // namespace
