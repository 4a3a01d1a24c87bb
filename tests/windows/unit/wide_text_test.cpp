// Names between the program's UTF-8 and the system's UTF-16, and the
// language file's name beside a Windows path.
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

#include "messages/language.h"

namespace {

TEST(WideText, EveryCharacterGoesBothWays) {
  const std::string utf8 = "plain a\xC3\xB1o \xE2\x96\x92 \xF0\x9F\x98\x80";  // año ▒ 😀
  const std::wstring wide = L"plain a\u00F1o \u2592 \U0001F600";
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromWide(wide), utf8);
}

// A name the system holds with a lone surrogate still names its file.
TEST(WideText, LoneSurrogateSurvivesTheRoundTrip) {
  const std::wstring wide = {L'a', static_cast<wchar_t>(0xD800), L'b',
                             static_cast<wchar_t>(0xDC01)};
  EXPECT_EQ(WideFromUtf8(Utf8FromWide(wide)), wide);
}

TEST(WideText, BytesThatAreNoUtf8BecomeTheReplacementCharacter) {
  EXPECT_EQ(WideFromUtf8("a\xFF"
                         "b"),
            L"a\uFFFDb");
}

TEST(LanguageFileName, AWindowsPathKeepsItsFolders) {
  EXPECT_EQ(LanguageFileName("C:\\Tools\\ZUPLAN.EXE"), "C:\\Tools\\ZUPLAN.LNG");
  EXPECT_EQ(LanguageFileName("C:\\a.b\\c"), "C:\\a.b\\c.LNG");
  EXPECT_EQ(LanguageFileName("D:\\v1.0\\zuplan.exe"), "D:\\v1.0\\zuplan.LNG");
}

}  // namespace
