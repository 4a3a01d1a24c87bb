#include "platform/shell_quote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_text.h"
#include "support/files.h"

namespace {

struct QuoteCase {
  std::string name;
  std::string quoted;  // as ShellQuoted gives it
  std::string always;  // as ShellQuotedAlways gives it
};

void PrintTo(const QuoteCase& c, std::ostream* out) { *out << Quoted(c.name); }

const std::vector<QuoteCase> kCases = {
    {"a.dat", "a.dat", "'a.dat'"},
    {"dir/sub-1/x_y+z,w%@=.bin", "'dir/sub-1/x_y+z,w%@=.bin'", "'dir/sub-1/x_y+z,w%@=.bin'"},
    {"dir/sub-1/x_y+z,w%@.bin", "dir/sub-1/x_y+z,w%@.bin", "'dir/sub-1/x_y+z,w%@.bin'"},
    {"", "''", "''"},
    {"-n", "-n", "'-n'"},
    {"a\xc3\xb1o.dat", "a\xc3\xb1o.dat", "'a\xc3\xb1o.dat'"},        // año.dat
    {"\xe2\x82\xac", "\xe2\x82\xac", "'\xe2\x82\xac'"},              // the euro sign
    {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},  // beyond U+FFFF
    {"with space.bin", "'with space.bin'", "'with space.bin'"},
    {"ZUPLAN.$$$", "'ZUPLAN.$$$'", "'ZUPLAN.$$$'"},
    {"a:b", "'a:b'", "'a:b'"},
    {"*?[x]{a,b}", "'*?[x]{a,b}'", "'*?[x]{a,b}'"},
    {"a\\b|c&d;e<f>g(h)`i`\"j\"!k^l", "'a\\b|c&d;e<f>g(h)`i`\"j\"!k^l'",
     "'a\\b|c&d;e<f>g(h)`i`\"j\"!k^l'"},
    {"~x", "'~x'", "'~x'"},
    {"x~", "x~", "'x~'"},
    {"#x", "'#x'", "'#x'"},
    {"x#", "x#", "'x#'"},
    {"it's", "'it'\\''s'", "'it'\\''s'"},
    {"'", "\\'", "\\'"},
    {"''a", "\\'\\''a'", "\\'\\''a'"},
    {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
    {"\ttab", "$'\\t''tab'", "$'\\t''tab'"},
    {"\a\b\v\f\r", "$'\\a\\b\\v\\f\\r'", "$'\\a\\b\\v\\f\\r'"},
    {"\x1b[2J", "$'\\033''[2J'", "$'\\033''[2J'"},
    // The last control byte below the blank, and the first printable one.
    {"us\x1f! ", "'us'$'\\037''! '", "'us'$'\\037''! '"},
    {"del\x7f", "'del'$'\\177'", "'del'$'\\177'"},
    // A C1 control raw, and as U+009B in UTF-8: a CSI for some terminals.
    {"raw\x9b"
     "2J",
     "'raw'$'\\233''2J'", "'raw'$'\\233''2J'"},
    {"c1\xc2\x9b"
     "2J",
     "'c1'$'\\302\\233''2J'", "'c1'$'\\302\\233''2J'"},
    // U+0080 and U+009F go; U+00A0, the no-break space, stays.
    {"\xc2\x80\xc2\x9f\xc2\xa0", "$'\\302\\200\\302\\237''\xc2\xa0'",
     "$'\\302\\200\\302\\237''\xc2\xa0'"},
    // Not UTF-8: a lone lead byte, a stray continuation, an overlong form,
    // a surrogate, beyond U+10FFFF, bytes no UTF-8 holds.
    {"a\xc3", "'a'$'\\303'", "'a'$'\\303'"},
    {"\xa9x", "$'\\251''x'", "$'\\251''x'"},
    {"\xc0\xaf", "$'\\300\\257'", "$'\\300\\257'"},
    {"\xed\xa0\x80", "$'\\355\\240\\200'", "$'\\355\\240\\200'"},
    {"\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'", "$'\\364\\220\\200\\200'"},
    {"\xfe\xff", "$'\\376\\377'", "$'\\376\\377'"},
    // The line and paragraph separators.
    {"a\xe2\x80\xa8"
     "b\xe2\x80\xa9",
     "'a'$'\\342\\200\\250''b'$'\\342\\200\\251'", "'a'$'\\342\\200\\250''b'$'\\342\\200\\251'"},
};

class ShellQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoteTest, QuotedAsAShellWouldNeedIt) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(ShellQuoted(c.name), c.quoted);
  EXPECT_EQ(ShellQuotedAlways(c.name), c.always);
}

INSTANTIATE_TEST_SUITE_P(Names, ShellQuoteTest, ::testing::ValuesIn(kCases));

// Every name of the table, and every byte alone but NUL (which no name or
// parameter holds), as bash reads the quoted form back: the same bytes.
TEST(ShellQuoteRoundTrip, BashReadsBackTheSameBytes) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  std::vector<std::string> names;
  names.reserve(kCases.size() + size_t{2} * 255);
  for (const QuoteCase& c : kCases) names.push_back(c.name);
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    names.push_back(std::string(1, c));
    names.push_back(std::string{'x', c, '0'});
  }
  TempDir dir;
  std::string script;
  for (const std::string& name : names) {
    script += "printf '%s\\0' " + ShellQuoted(name) + " " + ShellQuotedAlways(name) + "\n";
  }
  WriteFile(dir / "read-back.sh", script);
  const std::string command =
      "LC_ALL=C bash --norc --noprofile '" + (dir / "read-back.sh") + "' > '" + (dir / "out") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = ReadFile(dir / "out");
  std::vector<std::string> read;
  for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1) {
    read.push_back(out.substr(at, end - at));
  }
  ASSERT_EQ(read.size(), 2 * names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Quoted(read[2 * i]), Quoted(names[i])) << ShellQuoted(names[i]);
    EXPECT_EQ(Quoted(read[2 * i + 1]), Quoted(names[i])) << ShellQuotedAlways(names[i]);
  }
}

TEST(ShownPlainly, WhatCannotBeShownBecomesAQuestionMark) {
  EXPECT_EQ(ShownPlainly("No such file or directory"), "No such file or directory");
  EXPECT_EQ(ShownPlainly("a\x1b[2Jb\n\x7f"), "a?[2Jb??");
  EXPECT_EQ(ShownPlainly("a\xc3\xb1o \xe2\x82\xac"), "a\xc3\xb1o \xe2\x82\xac");
  EXPECT_EQ(ShownPlainly("\xc2\x9b\x9b\xc3"), "????");
}

}  // namespace
