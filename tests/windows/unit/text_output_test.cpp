// Text for a person on a standard handle where it is no console: the UTF-8
// bytes. (A console's own characters are shown by the terminal tests, on
// the console Wine gives a program on a terminal.)
#include "platform/windows/text_output.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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
