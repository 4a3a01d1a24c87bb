// Where the user's own settings lie on Windows: the roaming application
// data.
#include "platform/settings_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/named_case.h"

namespace {

struct SettingsCase : NamedCase {
  const wchar_t* appData;  // nullptr: not set
  const char* folder;
};

class SettingsFolderTest : public ::testing::TestWithParam<SettingsCase> {
 protected:
  void SetUp() override {
    wchar_t value[32768];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", value, 32768);
    had_ = n > 0 && n < 32768;
    if (had_) old_.assign(value, n);
  }
  void TearDown() override { SetEnvironmentVariableW(L"APPDATA", had_ ? old_.c_str() : nullptr); }

 private:
  std::wstring old_;
  bool had_ = false;
};

// A relative path names no folder: it would be one beside wherever the
// program happens to run.
TEST_P(SettingsFolderTest, FromAnAbsolutePathAlone) {
  const SettingsCase& c = GetParam();
  SetEnvironmentVariableW(L"APPDATA", c.appData);
  EXPECT_EQ(UserSettingsFolder(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFolderTest,
    ::testing::Values(SettingsCase{"Drive", L"C:\\Users\\ana\\AppData\\Roaming",
                                   "C:\\Users\\ana\\AppData\\Roaming"},
                      SettingsCase{"TrailingSeparator", L"C:\\Users\\ana\\AppData\\Roaming\\",
                                   "C:\\Users\\ana\\AppData\\Roaming"},
                      SettingsCase{"Share", L"\\\\server\\ana", "\\\\server\\ana"},
                      SettingsCase{"BeyondAscii", L"C:\\Users\\\u00F1u", "C:\\Users\\\xC3\xB1u"},
                      SettingsCase{"Relative", L"AppData", ""},
                      SettingsCase{"NotSet", nullptr, ""}),
    CaseName());

}  // namespace
