// Where the user's own settings lie on POSIX: the XDG base directory for
// configuration; and the administrator's for an installation, as the file
// system hierarchy has them.
#include "platform/settings_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "support/named_case.h"
#include "support/scoped_variable.h"

namespace {

struct SettingsCase : NamedCase {
  const char* configHome;  // nullptr: not set
  const char* home;
  const char* folder;
};

class SettingsFolderTest : public ::testing::TestWithParam<SettingsCase> {};

// A relative path names no folder: it would be one beside wherever the
// program happens to run.
TEST_P(SettingsFolderTest, FromAnAbsolutePathAlone) {
  const SettingsCase& c = GetParam();
  ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
  ScopedVariable home("HOME", c.home);
  EXPECT_EQ(UserSettingsFolder(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFolderTest,
    ::testing::Values(
        SettingsCase{"ConfigHome", "/srv/ana/settings", "/home/ana", "/srv/ana/settings"},
        SettingsCase{"SeparatorsAtTheEnd", "/srv/ana/settings//", "/home/ana", "/srv/ana/settings"},
        // The root folder is a folder like any other, not an empty name.
        SettingsCase{"ConfigHomeIsTheRoot", "/", "/home/ana", "/"},
        SettingsCase{"ConfigHomeIsTheRootWithSeparators", "///", "/home/ana", "/"},
        SettingsCase{"HomeIsTheRoot", nullptr, "/", "/.config"},
        SettingsCase{"HomeWithoutConfigHome", nullptr, "/home/ana", "/home/ana/.config"},
        SettingsCase{"EmptyConfigHome", "", "/home/ana", "/home/ana/.config"},
        SettingsCase{"RelativeConfigHome", "settings", "/home/ana", "/home/ana/.config"},
        SettingsCase{"RelativeHome", nullptr, "ana", ""},
        SettingsCase{"Neither", nullptr, nullptr, ""}),
    CaseName());

TEST(InstallationSettingsFolder, AsTheFileSystemHierarchyHasIt) {
  const struct {
    const char* prefix;
    const char* folder;
  } cases[] = {
      {"/usr", "/etc"},
      {"/usr/local", "/usr/local/etc"},
      {"/opt/zuplan", "/etc/opt/zuplan"},
      // Deeper under /opt, or /opt itself, is a prefix like any other.
      {"/opt/zuplan/1.8", "/opt/zuplan/1.8/etc"},
      {"/opt", "/opt/etc"},
      {"/optional", "/optional/etc"},
      {"/home/ana/.local", "/home/ana/.local/etc"},
      {"", "/etc"},  // the root, for /bin/zuplan
  };
  for (const auto& c : cases) EXPECT_EQ(InstallationSettingsFolder(c.prefix), c.folder) << c.prefix;
}

}  // namespace
