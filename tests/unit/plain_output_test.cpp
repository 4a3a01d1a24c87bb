/*
 * Checks how a codeset name is drawn from a locale name, and how UTF-8 text comes out in a named
 * codeset, by running one fixed sample through a table of sets.
 */
#include "platform/plain_output.h"

#include <gtest/gtest.h>

namespace {

TEST(CodesetOfLocaleName, IsThePartBehindTheDot) {
  EXPECT_EQ(CodesetOfLocaleName("es_ES.UTF-8"), "UTF-8");
  // The spelling is normalised too: utf8 comes back as UTF-8.
  EXPECT_EQ(CodesetOfLocaleName("C.utf8"), "UTF-8");
  EXPECT_EQ(CodesetOfLocaleName("es_ES.ISO-8859-15@euro"), "ISO-8859-15");
  EXPECT_EQ(CodesetOfLocaleName("C"), "ANSI_X3.4-1968");
  EXPECT_EQ(CodesetOfLocaleName("POSIX"), "ANSI_X3.4-1968");
}

struct CodesetCase {
  const char* codeset;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the codeset in failures instead of
// raw bytes.
void PrintTo(const CodesetCase& c, std::ostream* out) { *out << c.codeset; }

class InCodesetTest : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(InCodesetTest, TurnsUtf8IntoTheSetOrQuestionMarks) {
  // The sample holds a two-byte and a three-byte character; each unconvertible one becomes a
  // single question mark, not one per byte.
  EXPECT_EQ(InCodeset("Par\xC3\xA1metro \xE2\x86\x90!", GetParam().codeset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sets, InCodesetTest,
                         ::testing::Values(CodesetCase{"UTF-8", "Par\xC3\xA1metro \xE2\x86\x90!"},
                                           // What the C library transliterates, in the C locale
                                           // of this test, and what it does not.
                                           CodesetCase{"ISO-8859-1", "Par\xE1metro <-!"},
                                           CodesetCase{"CP850", "Par\xA0metro <-!"},
                                           CodesetCase{"ANSI_X3.4-1968", "Par?metro <-!"},
                                           // A set the C library does not know: plain ASCII.
                                           CodesetCase{"NO-SUCH-SET", "Par?metro ?!"}),
                         [](const auto& test) {
                           std::string name;
                           // GoogleTest allows no hyphens or dots in test names, so ISO-8859-1
                           // becomes ISO_8859_1.
                           for (char c : std::string(test.param.codeset))
                             name += isalnum(c) ? c : '_';
                           return name;
                         });

}  // namespace
