// Text for a person on a standard handle: a console gets its own
// characters, a pipe the UTF-8 bytes.
#include "platform/windows/text_output.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/named_case.h"

namespace {

struct ConsoleTextCase : NamedCase {
  const char* utf8;
  const wchar_t* shown;  // the buffer's first row, from its left edge
};

class TextOnAConsole : public ::testing::TestWithParam<ConsoleTextCase> {
 protected:
  void SetUp() override {
    // On the process's console, made for the test where it has none.
    buffer = NewBuffer();
    if (buffer == INVALID_HANDLE_VALUE && AllocConsole()) buffer = NewBuffer();
    ASSERT_NE(buffer, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void TearDown() override {
    if (buffer != INVALID_HANDLE_VALUE) CloseHandle(buffer);
  }

  std::wstring Row(SHORT row) const {
    std::wstring cells(80, L' ');
    DWORD read = 0;
    EXPECT_TRUE(ReadConsoleOutputCharacterW(buffer, cells.data(), 80, COORD{0, row}, &read));
    cells.resize(read);
    return cells.substr(0, cells.find_last_not_of(L' ') + 1);
  }

  static HANDLE NewBuffer() {
    return CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  }

  HANDLE buffer = INVALID_HANDLE_VALUE;
};

TEST_P(TextOnAConsole, ShowsEveryCharacterAsItIs) {
  const ConsoleTextCase& c = GetParam();
  EXPECT_TRUE(IsConsole(buffer));
  ASSERT_TRUE(WriteText(buffer, std::string(c.utf8) + "\nnext"));
  EXPECT_EQ(Row(0), c.shown);
  EXPECT_EQ(Row(1), L"next");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TextOnAConsole,
    ::testing::Values(ConsoleTextCase{"Ascii", "zuplan: a.dat: gone", L"zuplan: a.dat: gone"},
                      ConsoleTextCase{"Accented", "zuplan: año.dat: gone",
                                      L"zuplan: a\u00F1o.dat: gone"},
                      ConsoleTextCase{"Greek", "zuplan: Ελλάδα.dat: gone",
                                      L"zuplan: \u0395\u03BB\u03BB\u03AC\u03B4\u03B1.dat: gone"},
                      ConsoleTextCase{"BoxDrawing", "zuplan: ├▒.dat", L"zuplan: \u251C\u2592.dat"}),
    CaseName());

TEST(TextOnAPipe, IsTheUtf8Bytes) {
  HANDLE reader;
  HANDLE writer;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  const std::string text = "zuplan: año.dat: Ελλάδα\n";
  EXPECT_FALSE(IsConsole(writer));
  EXPECT_TRUE(WriteText(writer, text));
  CloseHandle(writer);
  std::string bytes(100, '\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(reader, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
  CloseHandle(reader);
  bytes.resize(read);
  EXPECT_EQ(bytes, text);
}

}  // namespace
