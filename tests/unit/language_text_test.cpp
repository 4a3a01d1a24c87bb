/*
 * Feeds the contents of language files, built as strings, to the functions that read them and
 * compares what comes out. One content can go three ways: CatalogueFromLanguageFile gives the
 * interface texts, error texts and key letters, HelpFromLanguageFile gives the help lines, and
 * ExamineLanguageFile tells what was found. The table-driven suites each hand one string per case
 * to these functions, with small builders supplying the line ends and encodings. The later tests
 * tie DefaultLanguageFile to the fixture and to the named slots, and check how a language file's
 * name follows from the program's.
 */
#include "messages/language_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "messages/language.h"
#include "platform/cp437.h"
#include "support/files.h"
#include "support/language_fixture.h"
#include "support/named_case.h"

namespace {

// Ends the last line with CR LF too, so a case that needs a last line without an end appends it to
// the result, as CutShortInKeysLastLineWithoutLineEnd does with "Q".
std::string Lines(const std::vector<std::string>& lines) {
  std::string file;
  for (const auto& line : lines) file += line + "\r\n";
  return file;
}

// Both bounds are included: Numbered("E", 0, 7) gives eight texts, E0 to E7.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

// Keeps the order of the parts and puts nothing between them, so a header given as a part of one
// line stands directly before the texts that follow it.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Sections 2 and 3 with texts I1..I11 and E0..E7.
const std::vector<std::string> kTexts =
    Join({{"[2 Texts]"}, Numbered("I", 1, 11), {"[3 Errors]"}, Numbered("E", 0, 7)});

// I1..I11, as Numbered("I", 1, 11) gives them.
void InterfaceTexts(MessageCatalogue& c) {
  for (size_t i = 1; i <= 11; ++i) c.InterfaceText[i] = std::string("I") + std::to_string(i);
}

// The catalogue that kTexts has to give. Interface texts fill slots from 1 and error texts from 0,
// so the two loops start differently.
void FileTexts(MessageCatalogue& c) {
  InterfaceTexts(c);
  for (size_t i = 0; i <= 7; ++i) c.ErrorText[i] = std::string("E") + std::to_string(i);
}

// One language file and its effect on the catalogue. A case sets only the slots its file reaches;
// whatever it leaves alone is expected to keep the built-in value.
struct LoaderCase : NamedCase {
  std::string file;
  std::function<void(MessageCatalogue&)> changes;  // from the built-in catalogue
};

class LoaderTest : public ::testing::TestWithParam<LoaderCase> {};

// Compares the three arrays whole, not just the slots a case names. A loader that wrote one slot
// too many, or cleared those the file does not reach, would fail here as well.
TEST_P(LoaderTest, GivesTheCatalogue) {
  MessageCatalogue expected = BuiltinCatalogue();
  GetParam().changes(expected);
  MessageCatalogue got = CatalogueFromLanguageFile(GetParam().file);
  EXPECT_EQ(got.InterfaceText, expected.InterfaceText);
  EXPECT_EQ(got.ErrorText, expected.ErrorText);
  EXPECT_EQ(got.KeyLetter, expected.KeyLetter);
}

// 2 blanks, 71 letters and 2 blanks make 75 characters. Cut to 70, the 2 leading blanks and 68
// letters are left, which shows that blanks at the start are kept and counted.
const std::string k75 = "  " + std::string(71, 'x') + "  ";
// Each é takes two bytes in UTF-8 but one in code page 437, so these 75 characters are 150 bytes.
// Only a limit applied after the conversion leaves 70 of them; applied to the bytes before it, 35
// would be left.
const std::string kE75 = [] {
  std::string s;
  for (int i = 0; i < 75; ++i) s += "é";
  return s;
}();

// The cases rest on one rule for headers: a section begins at the first line whose second
// character is its number, whatever else the line says. Section 3 is looked for only after the
// eleven texts of section 2, so a "[3]" that comes sooner is read as a text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderTest,
    ::testing::Values(LoaderCase{"WholeFile",
                                 Lines(Join({{"[1 Help]", "help", ";"},
                                             kTexts,
                                             {"[4 Keys]", "Y", "Q", "O", "E", "W"}})),
                                 [](MessageCatalogue& c) {
                                   FileTexts(c);
                                   // Slot 0 holds no letter from the file and is listed only
                                   // because the whole array is compared; the file's letters go to
                                   // slots 1 to 5.
                                   c.KeyLetter = {0, 'Y', 'Q', 'O', 'E', 'W'};
                                 }},
                      LoaderCase{"TextsPassOverSemicolonAloneAndEmptyLines",
                                 Lines({"[2]", ";", "", ";x", "   ", "B"}),
                                 [](MessageCatalogue& c) {
                                   // A semicolon is passed over only when it is the whole line, so
                                   // ";x" is a text, and so is a line of three blanks. The five
                                   // lines after the header therefore fill just three slots.
                                   c.InterfaceText[1] = ";x";
                                   c.InterfaceText[2] = "   ";
                                   c.InterfaceText[3] = "B";
                                 }},
                      LoaderCase{"KeysPassOverSemicolonLinesAndEmptyLines",
                                 Lines(Join({kTexts, {"[4]", ";", ";Y", "", "K"}})),
                                 [](MessageCatalogue& c) {
                                   FileTexts(c);
                                   // Unlike in the texts, the whole line ";Y" is passed over among
                                   // the keys, so K is the first letter. Slots 2 to 5 stay built
                                   // in.
                                   c.KeyLetter[1] = 'K';
                                 }},
                      LoaderCase{"TextOf75CharactersGivesItsFirst70", Lines({"[2]", k75}),
                                 [](MessageCatalogue& c) {
                                   c.InterfaceText[1] = "  " + std::string(68, 'x');
                                 }},
                      LoaderCase{"KeyLineGivesItsFirstCharacterBlankToo",
                                 Lines(Join({kTexts, {"[4]", "Y", "Si", " x"}})),
                                 [](MessageCatalogue& c) {
                                   FileTexts(c);
                                   c.KeyLetter[1] = 'Y';
                                   c.KeyLetter[2] = 'S';
                                   // The first character counts even when it is a blank: " x"
                                   // gives the blank, not the x.
                                   c.KeyLetter[3] = ' ';
                                 }},
                      LoaderCase{"TwelfthTextIsPassedOver",
                                 Lines(Join({{"[2]"},
                                             Numbered("I", 1, 11),
                                             {"extra", "[3]"},
                                             Numbered("E", 0, 7)})),
                                 FileTexts},
                      LoaderCase{
                          "TwelfthTextWithThreeSecondIsTheHeader",
                          Lines(Join({{"[2]"}, Numbered("I", 1, 11), {"x3", "[3 Errores]", "A"}})),
                          [](MessageCatalogue& c) {
                            InterfaceTexts(c);
                            // Once eleven texts are read, the search for section 3 begins and "x3"
                            // already satisfies it. The line meant as the header then becomes
                            // error text 0 and moves "A" on to slot 1.
                            c.ErrorText[0] = "[3 Errores]";
                            c.ErrorText[1] = "A";
                          }},
                      LoaderCase{"HelpLineWithTwoSecondIsTheHeader",
                                 Lines({"[1 Help]", "12 lines", "first", "second"}),
                                 [](MessageCatalogue& c) {
                                   // The search for section 2 does not skip the help: "12 lines"
                                   // has a 2 as its second character, so the two lines after it
                                   // are taken as texts.
                                   c.InterfaceText[1] = "first";
                                   c.InterfaceText[2] = "second";
                                 }},
                      LoaderCase{"OneCharacterLineIsNoHeader", Lines({"2", "A", "[2]", "B"}),
                                 [](MessageCatalogue& c) { c.InterfaceText[1] = "B"; }},
                      LoaderCase{"LoneLineFeedIsAnOrdinaryByte", "[2]\r\nA\nB\r\nC",
                                 [](MessageCatalogue& c) {
                                   // The content has carriage returns, so lines end at CR LF and
                                   // the lone LF stays inside the first text. "C" has no line end
                                   // and still counts as a line.
                                   c.InterfaceText[1] = "A\nB";
                                   c.InterfaceText[2] = "C";
                                 }},
                      LoaderCase{
                          "WithoutCarriageReturnLinesEndAtLineFeed", "[2]\nI1\n\nI2\n[3]\nE0\n",
                          [](MessageCatalogue& c) {
                            c.InterfaceText[1] = "I1";
                            c.InterfaceText[2] = "I2";
                            // Only two of the eleven texts are filled when "[3]" comes, so it and
                            // "E0" are read as texts 3 and 4, and the error texts stay built in.
                            c.InterfaceText[3] = "[3]";
                            c.InterfaceText[4] = "E0";
                          }},
                      LoaderCase{"CtrlZEndsTheText",
                                 Lines({"[2]", std::string("AB\x1A") + "CD", "EF"}),
                                 [](MessageCatalogue& c) { c.InterfaceText[1] = "AB"; }},
                      LoaderCase{"EmptyFile", "", [](MessageCatalogue&) {}},
                      LoaderCase{"CutShortInHelp", Lines({"[1 Help]", "help"}),
                                 [](MessageCatalogue&) {}},
                      LoaderCase{"CutShortInTexts", Lines({"[2]", "A", "B"}),
                                 [](MessageCatalogue& c) {
                                   c.InterfaceText[1] = "A";
                                   c.InterfaceText[2] = "B";
                                 }},
                      LoaderCase{"CutShortBeforeErrors",
                                 Lines(Join({{"[2]"}, Numbered("I", 1, 11), {"", "trailing"}})),
                                 InterfaceTexts},
                      LoaderCase{"CutShortInErrors",
                                 Lines(Join({{"[2]"}, Numbered("I", 1, 11), {"[3]", "X0", "X1"}})),
                                 [](MessageCatalogue& c) {
                                   InterfaceTexts(c);
                                   c.ErrorText[0] = "X0";
                                   c.ErrorText[1] = "X1";
                                 }},
                      LoaderCase{"CutShortInKeysLastLineWithoutLineEnd",
                                 Lines(Join({kTexts, {"[4]", "Y"}})) + "Q",
                                 [](MessageCatalogue& c) {
                                   FileTexts(c);
                                   c.KeyLetter[1] = 'Y';
                                   // The "Q" added behind the last CR LF is a line of its own and
                                   // fills slot 2 although nothing ends it.
                                   c.KeyLetter[2] = 'Q';
                                 }},
                      LoaderCase{"Utf8FileIsTurnedIntoCodePage437BeforeTheLimit",
                                 Lines({"[2 Interfaz]", "Título", kE75, "€uro", "[3]", "¡Error!",
                                        "[4]", "Ñ"}),
                                 [](MessageCatalogue& c) {
                                   c.InterfaceText[1] = "T\xA1tulo";
                                   c.InterfaceText[2] = std::string(70, '\x82');
                                   // The euro sign is not in code page 437 and becomes a question
                                   // mark.
                                   c.InterfaceText[3] = "?uro";
                                   c.InterfaceText[4] = "[3]";
                                   // Written as two literals because a hexadecimal escape takes in
                                   // every hex digit that follows: joined, the E of "Error!" would
                                   // become part of the escape.
                                   c.InterfaceText[5] =
                                       "\xAD"
                                       "Error!";
                                   c.InterfaceText[6] = "[4]";
                                   // Section 2 is still short of its eleven texts, so "[4]" opened
                                   // no section and the Ñ behind it is text 7, not a key letter.
                                   c.InterfaceText[7] = "\xA5";
                                 }},
                      LoaderCase{"Utf8ByteOrderMarkIsNoCharacter",
                                 "\xEF\xBB\xBF" + Lines({"[2]", "Año"}),
                                 [](MessageCatalogue& c) { c.InterfaceText[1] = "A\xA4o"; }},
                      LoaderCase{"CodePage437FileIsReadAsItStands",
                                 Lines({"[2]", "Posici\xA2n", "\xC3\xA1"}),
                                 [](MessageCatalogue& c) {
                                   // The lone byte A2 cannot occur in UTF-8, so the whole content
                                   // is taken as code page 437. The next line, C3 A1, would be one
                                   // á in a UTF-8 file but stays two characters here: the encoding
                                   // is decided for the file, not line by line.
                                   c.InterfaceText[1] = "Posici\xA2n";
                                   c.InterfaceText[2] = "\xC3\xA1";  // not UTF-8 as a whole
                                 }}),
    CaseName());

// The lines as a translator's editor saves them: each followed by `end`.
std::string Saved(const std::vector<std::string>& lines, const std::string& end) {
  std::string file;
  for (const auto& line : lines) file += line + end;
  return file;
}

// UTF-8 text as UTF-16 behind its byte order mark.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  std::string file = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Appends one 16-bit unit in the byte order the mark announced: í, U+00ED, becomes 00 ED in
  // big-endian order and ED 00 in little-endian.
  auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    // The braces matter: std::string{high, low} holds these two bytes, while parentheses would ask
    // for a count and a fill character.
    file += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  // Takes one character per round. The count from DecodeUtf8 is used unchecked, so the argument
  // has to be well-formed UTF-8; a count of 0 would keep the loop running for ever.
  while (!utf8.empty()) {
    char32_t c = 0;
    int taken = cp437::DecodeUtf8(utf8, &c);
    utf8.remove_prefix(static_cast<size_t>(taken));
    if (c < 0x10000) {
      unit(c);
    } else {
      // Characters from U+10000 up need two units, a surrogate pair. For 😀, U+1F600, the remainder
      // is F600: its upper ten bits, 3D, give D83D and its lower ten, 200, give DE00.
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return file;
}

// A whole translation, "Título" its first text and "😀" (no glyph of code
// page 437's) its second.
const std::vector<std::string> kTranslation =
    Join({{"[1 Help]", "usage", ";", "[2 Texts]", "Título", "😀"},
          Numbered("I", 3, 11),
          {"[3 Errors]"},
          Numbered("E", 0, 7),
          {"[4 Keys]", "Y", "Q", "O", "E", "W"}});

// One file with a sample from each part of the catalogue, its help and its findings. The error
// sampled is the last one, slot 7, so it differs from the built-in text only when the reading got
// through section 3.
struct FileCase : NamedCase {
  std::string file;
  std::string firstText;  // InterfaceText slot 1
  std::string errorText;  // ErrorText slot 7
  std::string letters;    // KeyLetter slots 1 to 5
  std::vector<std::string> help;
  // Tells whether the file gives anything to show. A help of one empty line does not count:
  // OnlyEmptySections expects {""} as its help and false here.
  bool givesText;
  // Kept apart from givesText because a file can have headers and yet no text; LoadLanguage's
  // reports word these two cases differently.
  bool hasKnownHeader;
  // In the order of the file, each header once and no more than four: of [a] to [e] in the last
  // case, [e] is left out. A line such as "[OPTIONS]" inside the help is not listed.
  std::vector<std::string> unknownHeaders;
};

class LanguageFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LanguageFileTest, GivesTheTextsAndTellsWhatItFound) {
  const FileCase& c = GetParam();
  // The same content goes to all three functions, so a case also shows that they agree on its line
  // ends and encoding.
  MessageCatalogue got = CatalogueFromLanguageFile(c.file);
  EXPECT_EQ(got.InterfaceText[1], c.firstText);
  EXPECT_EQ(got.ErrorText[7], c.errorText);
  // Begins at slot 1, as slot 0 holds no letter; the string has five characters.
  EXPECT_EQ(std::string(got.KeyLetter.begin() + 1, got.KeyLetter.end()), c.letters);
  EXPECT_EQ(HelpFromLanguageFile(c.file), c.help);
  LanguageFileFindings findings = ExamineLanguageFile(c.file);
  EXPECT_EQ(findings.givesText, c.givesText);
  EXPECT_EQ(findings.hasKnownHeader, c.hasKnownHeader);
  EXPECT_EQ(findings.unknownHeaders, c.unknownHeaders);
}

// Taken from the catalogue, so the cases follow a change of the built-in wording. The call is made
// while globals are initialised, before any test runs.
const std::string kBuiltinFirst = BuiltinCatalogue().InterfaceText[1];
const std::string kBuiltinError = BuiltinCatalogue().ErrorText[7];
// Written out, unlike the two above: a change to a built-in letter has to be made here too. The
// order is that of slots 1 to 5.
const std::string kBuiltinLetters = "SNSAP";

// The whole translation read right, however it was saved.
FileCase WholeTranslation(const char* name, const std::string& file) {
  // The title is expected in code page 437, where í is the byte A1, whichever encoding the file
  // had. The file's letters, YQOEW, differ from the built-in SNSAP, so a fallback to the built-in
  // texts cannot pass for a success.
  return FileCase{{name}, file, "T\xA1tulo", "E7", "YQOEW", {"usage"}, true, true, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Files, LanguageFileTest,
    ::testing::Values(
        WholeTranslation("LineFeedOnly", Saved(kTranslation, "\n")),
        WholeTranslation("CarriageReturnLineFeed", Saved(kTranslation, "\r\n")),
        WholeTranslation("CarriageReturnAlone", Saved(kTranslation, "\r")),
        // One CR: every lone LF is an ordinary byte, as ever. The first line
        // is then "[2]", LF, "A", the header of section 2.
        FileCase{"MixedLineEnds",
                 "[2]\nA\r\nB\r\n",
                 "B",
                 kBuiltinError,
                 kBuiltinLetters,
                 {},
                 true,
                 true,
                 {}},
        WholeTranslation("Utf16LittleEndian", Utf16(Saved(kTranslation, "\r\n"), false)),
        WholeTranslation("Utf16BigEndianWithLineFeedsOnly", Utf16(Saved(kTranslation, "\n"), true)),
        WholeTranslation("Utf8WithByteOrderMark", "\xEF\xBB\xBF" + Saved(kTranslation, "\r\n")),
        // Section 2 is never found, and sections 3 and 4 are searched after
        // it: the help alone is the file's.
        FileCase{"MistypedHeader",
                 Saved({"[1 Help]", "usage", ";", "[Interface 2]", "Cutter", "Aborted.",
                        "[3 Errors]", "Error!", "[4 Keys]", "Y"},
                       "\n"),
                 kBuiltinFirst,
                 kBuiltinError,
                 kBuiltinLetters,
                 {"usage"},
                 true,
                 true,
                 {"[Interface 2]"}},
        FileCase{"AnotherProgramsFile",
                 Saved({"[Settings]", "colour=blue", "[Help 1]", "x"}, "\n"),
                 kBuiltinFirst,
                 kBuiltinError,
                 kBuiltinLetters,
                 {},
                 false,
                 false,
                 {"[Settings]", "[Help 1]"}},
        FileCase{"RandomBytes",
                 NoiseBytes(4096, 29),
                 kBuiltinFirst,
                 kBuiltinError,
                 kBuiltinLetters,
                 {},
                 false,
                 false,
                 {}},
        FileCase{"Empty", "", kBuiltinFirst, kBuiltinError, kBuiltinLetters, {}, false, false, {}},
        FileCase{"OnlyEmptySections",
                 Saved({"[1 Help]", "", ";", "[2 Texts]", "", ";"}, "\r\n"),
                 kBuiltinFirst,
                 kBuiltinError,
                 kBuiltinLetters,
                 {""},
                 false,
                 true,
                 {}},
        // A partial translation is used as it is, the rest built in.
        FileCase{"Partial",
                 Saved({"[2 Texts]", "Cutter"}, "\n"),
                 "Cutter",
                 kBuiltinError,
                 kBuiltinLetters,
                 {},
                 true,
                 true,
                 {}},
        // The help's lines are the translator's own; elsewhere each unknown
        // header is named once, the first few of them.
        FileCase{
            "UnknownHeadersOutsideTheHelpOnceEach",
            Saved({"[a]", "[1 Help]", "[OPTIONS]", ";", "[a]", "[b]", "[c]", "[d]", "[e]"}, "\n"),
            kBuiltinFirst,
            kBuiltinError,
            kBuiltinLetters,
            {"[OPTIONS]"},
            true,
            true,
            {"[a]", "[b]", "[c]", "[d]"}}),
    CaseName());

// The tests in language_test.cpp compare the file written to disk with the same fixture, so the
// default content and the fixture have to change together.
TEST(DefaultLanguageFile, IsTheFixtureByteForByte) {
  EXPECT_EQ(DefaultLanguageFile(), DefaultLanguageFixture());
}

TEST(DefaultLanguageFile, GivesTheBuiltInTexts) {
  auto lines = DefaultLanguageFixtureLines();
  // Stops the test unless every index below exists: the highest, 43 + 5 = 48, needs 49 lines.
  ASSERT_EQ(lines.size(), 49u);
  MessageCatalogue c = CatalogueFromLanguageFile(DefaultLanguageFile());
  for (size_t slot = 1; slot <= 11; ++slot) EXPECT_EQ(c.InterfaceText[slot], lines[20 + slot]);
  for (size_t slot = 0; slot <= 7; ++slot) EXPECT_EQ(c.ErrorText[slot], lines[34 + slot]);
  for (size_t slot = 1; slot <= 5; ++slot) EXPECT_EQ(c.KeyLetter[slot], lines[43 + slot][0]);
}

// Every name stands for the line of the written file its slot is read from.
TEST(DefaultLanguageFile, EachNamedSlotHoldsItsLine) {
  auto lines = DefaultLanguageFixtureLines();
  ASSERT_EQ(lines.size(), 49u);
  // Takes line numbers counted from 1, as an editor shows them: line(22) is lines[21].
  auto line = [&](size_t number) { return lines[number - 1]; };
  MessageCatalogue c = CatalogueFromLanguageFile(DefaultLanguageFile());
  // The test above reaches the slots by index; this one goes through the names. Two enumerators
  // exchanged by mistake would pass there and fail here. A new name needs its own pair in these
  // tables, since nothing here notices one that is absent.
  const std::pair<Interface, size_t> interface[] = {{Interface::kTitle, 22},
                                                    {Interface::kAbortedByUser, 23},
                                                    {Interface::kSourcePrompt, 24},
                                                    {Interface::kDestinationPrompt, 25},
                                                    {Interface::kPositionPrompt, 26},
                                                    {Interface::kCountPrompt, 27},
                                                    {Interface::kCodingPrompt, 28},
                                                    {Interface::kSameFileQuestion, 29},
                                                    {Interface::kDestinationExistsQuestion, 30},
                                                    {Interface::kCopyingStatus, 31},
                                                    {Interface::kCopiedReport, 32}};
  // The line number is printed on a failure, and the loop goes on, so one run shows every name
  // that is off.
  for (auto [slot, number] : interface) EXPECT_EQ(c.Text(slot), line(number)) << number;
  const std::pair<Error, size_t> error[] = {
      {Error::kHeader, 35},           {Error::kNumberFormat, 36},
      {Error::kSourceOpen, 37},       {Error::kPieceOutsideSource, 38},
      {Error::kDestinationOpen, 39},  {Error::kSourceClose, 40},
      {Error::kDestinationClose, 41}, {Error::kTemporaryFile, 42}};
  for (auto [slot, number] : error) EXPECT_EQ(c.Text(slot), line(number)) << number;
  const std::pair<Letter, size_t> letter[] = {{Letter::kSameFileYes, 45},
                                              {Letter::kSameFileNo, 46},
                                              {Letter::kOverwrite, 47},
                                              {Letter::kAppend, 48},
                                              {Letter::kOverwriteUnasked, 49}};
  // A key line may hold more than its letter; only the first character is compared.
  for (auto [slot, number] : letter) EXPECT_EQ(c.Key(slot), line(number)[0]) << number;
}

// A file and the lines its help must give, already converted to code page 437 and cut to length.
struct HelpCase : NamedCase {
  std::string file;
  std::vector<std::string> help;
};

class HelpTextTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpTextTest, GivesTheLines) {
  EXPECT_EQ(HelpFromLanguageFile(GetParam().file), GetParam().help);
}

// The help runs from the first line with a 1 as its second character to a line that begins with a
// semicolon, or to the end of the text. Another section's header does not end it, so "[2]" is
// shown as a line, and empty lines are kept. The limit is 255 characters, not the 70 of the
// interface texts: of 300 letters, 255 are left.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpTextTest,
    ::testing::Values(
        HelpCase{"EndsAtALineBeginningWithSemicolon",
                 Lines({"[1]", "a", "", "b", "; end", "c"}),
                 {"a", "", "b"}},
        HelpCase{"EndsAtTheEndOfTheText", Lines({"[1]", "a", "[2]", "b"}), {"a", "[2]", "b"}},
        HelpCase{"HeaderIsTheFirstLineWithOneSecond", Lines({"x", "a1", "shown", ";"}), {"shown"}},
        HelpCase{"NoHeaderNoHelp", Lines({"[2]", "a"}), {}},
        HelpCase{"LineCutAt255", Lines({"[1]", std::string(300, 'h')}), {std::string(255, 'h')}},
        HelpCase{"Utf8IsTurnedIntoCodePage437",
                 Lines({"[1]", "Ayuda en español", ";"}),
                 {"Ayuda en espa\xA4ol"}},
        HelpCase{
            "ControlBytesStayInTheLine", Lines({"[1]", "\x1B[31mred\x07"}), {"\x1B[31mred\x07"}}),
    CaseName());

TEST(HelpText, BuiltInContentGivesLines2To18) {
  auto lines = DefaultLanguageFixtureLines();
  // Indexes 1 to 17, as the end is not included: 17 lines, which just fill screen rows 5 to 21,
  // where ShowHelp puts them.
  std::vector<std::string> expected(lines.begin() + 1, lines.begin() + 18);
  EXPECT_EQ(HelpFromLanguageFile(DefaultLanguageFile()), expected);
}

// Only an extension of exactly three characters is replaced: ZUPLAN.EXE becomes ZUPLAN.LNG, while
// zuplan.sh and a.b.c have .LNG added. A dot in a folder's name, as in /opt/v1.0/zuplan, does not
// count, nor does the one that begins a file name, as in .abc.
TEST(LanguageFileName, ReplacesAThreeCharacterExtensionOrAddsOne) {
  struct {
    const char* executable;
    const char* language;
  } cases[] = {
      {"/usr/local/bin/zuplan", "/usr/local/bin/zuplan.LNG"},
      {"/dos/ZUPLAN.EXE", "/dos/ZUPLAN.LNG"},
      {"/opt/zuplan.sh", "/opt/zuplan.sh.LNG"},
      {"/opt/v1.0/zuplan", "/opt/v1.0/zuplan.LNG"},
      {"/opt/a.b.c", "/opt/a.b.c.LNG"},
      {"/opt/.abc", "/opt/.abc.LNG"},
      {"zuplan.bin", "zuplan.LNG"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageFileName(c.executable), c.language) << c.executable;
}

}  // namespace
