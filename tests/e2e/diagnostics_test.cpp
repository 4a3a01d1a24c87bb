// Every numbered error also tells standard error, in one line, which file
// or parameter and why; the screen report stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/job_run.h"

namespace {

// Shared by both suites below. A row without arguments drives the dialogue through input, one
// answer to a line; a row with arguments needs input just for the question about an existing
// destination.
struct DiagnosticCase : NamedCase {
  std::vector<std::string> arguments;
  std::string input;
  // The exit code, which is also the number of the error on the screen for 2 and above. In the
  // rows below, 0 is a completed job, 1 a refused parameter and 255 an input that ended too soon.
  int code;
  // Written without its line end, which the tests add before comparing.
  std::string line;  // "" for none
};

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, OneLineOnStandardErrorBesideTheScreenReport) {
  const DiagnosticCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "a.dat", PatternBytes(1000));
  // Lets one case name the temporary file as source and destination at once. As the file then
  // exists as a destination, that case also has to answer the question with S before error 7 is
  // reached.
  WriteFile(dir / kTemporary, PatternBytes(10));
  // Serves the two cases that name a folder, once as the source and once as the destination.
  mkdir((dir / "folder").c_str(), 0755);
  RunResult run = Zuplan(dir, c.arguments, c.input);
  // Checks the screen report, which exists for numbered errors; the completed case, with code 0,
  // goes straight to the exit code and standard error.
  if (c.code >= 2) ExpectError(run, c.code);
  EXPECT_EQ(run.exitCode, c.code) << Shown(run);
  // The whole of standard error is compared, so a second line or a stray byte fails too. With no
  // line expected, not even a line end may appear.
  EXPECT_EQ(run.err, c.line.empty() ? "" : c.line + "\n") << Shown(run);
}

// A negative count leaves that many bytes off the end of the file. So start 500 with count -501
// needs 500 + 501 = 1001 bytes, just as 100 + 901 does, and both are one more than the 1000 that
// a.dat holds. Control bytes are expected in shell quoting as octal: 0x9b is \233, and the pair
// 0xc2 0x9b is \302\233. The literals are split before 2J because a hexadecimal escape takes in
// each hexadecimal digit that follows, so the 2 would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Ends, Diagnostics,
    ::testing::Values(
        DiagnosticCase{{"MissingSource"},
                       {"nosuch.dat", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: nosuch.dat: No such file or directory"},
        DiagnosticCase{{"FolderAsSource"},
                       {"folder", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: folder: Is a directory"},
        // A name holding a line end still gives one line.
        DiagnosticCase{{"NameWithALineEnd"},
                       {"no\nsuch.dat", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: 'no'$'\\n''such.dat': No such file or directory"},
        // A C1 control, raw and in UTF-8, is a CSI for some terminals.
        DiagnosticCase{{"NameWithARawC1Control"},
                       {"raw\x9b"
                        "2J",
                        "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: 'raw'$'\\233''2J': No such file or directory"},
        DiagnosticCase{{"NameWithAC1ControlInUtf8"},
                       {"c1\xc2\x9b"
                        "2J",
                        "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: 'c1'$'\\302\\233''2J': No such file or directory"},
        DiagnosticCase{{"NameWithABlank"},
                       {"with space.bin", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: 'with space.bin': No such file or directory"},
        DiagnosticCase{{"NameBeyondAscii"},
                       {"a\xc3\xb1o.dat", "b.dat", "0", "0"},
                       "",
                       2,
                       "zuplan: a\xc3\xb1o.dat: No such file or directory"},
        DiagnosticCase{{"PiecePastTheEnd"},
                       {"a.dat", "b.dat", "100", "901"},
                       "",
                       3,
                       "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                       "(from byte 100, count 901)"},
        DiagnosticCase{{"PiecePastTheStart"},
                       {"a.dat", "b.dat", "500", "-501"},
                       "",
                       3,
                       "zuplan: a.dat: the file holds 1000 bytes, the piece needs 1001 "
                       "(from byte 500, count -501)"},
        DiagnosticCase{{"DestinationInAMissingFolder"},
                       {"a.dat", "nofolder/b.dat", "0", "0"},
                       "",
                       4,
                       "zuplan: nofolder/b.dat: No such file or directory"},
        DiagnosticCase{{"FolderAsDestination"},
                       {"a.dat", "folder", "0", "0", "/P"},
                       "",
                       4,
                       "zuplan: folder: Is a directory"},
        DiagnosticCase{{"TemporaryFileAsTheSource"},
                       {kTemporary, kTemporary, "0", "0"},
                       "S",
                       7,
                       "zuplan: 'ZUPLAN.$$$': the source is the temporary file itself"},
        DiagnosticCase{{"Completed"}, {"a.dat", "b.dat", "0", "10"}, "", 0, ""}),
    CaseName());

// A refused parameter (error 1) is named as the usage line names it, with
// its value as typed and why; a script's input that ends before an answer
// tells which. The screen report stays as it is; nothing is touched.
class RefusedParameter : public ::testing::TestWithParam<DiagnosticCase> {};

// Covers the ends that come before a job starts: a value refused on the command line or in a piped
// answer, and an input that runs out.
TEST_P(RefusedParameter, OneLineNamesTheParameterAndWhy) {
  const DiagnosticCase& c = GetParam();
  TempDir dir;
  // With b.dat absent, a row that names it as the destination raises no question. The row that
  // wants the question names a.dat as its own destination instead.
  WriteFile(dir / "a.dat", PatternBytes(1000));
  RunResult run = Zuplan(dir, c.arguments, c.input);
  EXPECT_EQ(run.exitCode, c.code) << Shown(run);
  // Unlike the suite above, this one has no silent case: a row with an empty line would expect a
  // lone line end here.
  EXPECT_EQ(run.err, c.line + "\n") << Shown(run);
  // Code 1 puts the general message about the parameters on the screen, whichever of them was
  // refused; the details are on standard error alone. The other code in these rows is 255, where
  // the screen shows a break as for Ctrl-C.
  if (c.code == 1) {
    EXPECT_EQ(ScreenRow(run.out, 6),
              Centered("Parámetros de inicio y longitud en formato incorrecto."))
        << Shown(run);
  } else {
    EXPECT_NE(run.out.find("^C"), std::string::npos) << Shown(run);
  }
  // Neither b.dat nor a temporary file may be left. This matters most for the piped rows, where
  // the destination has already been given when a later answer is refused or missing.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.dat"});
}

// The limits are met in stages. 2147483648 is one beyond a signed 32-bit number and is reported
// with that range, while -1 fits in 32 bits and is then refused by the start's own range.
// $100000000 needs 33 bits, so it gets the message about bits. The least count allowed is
// -2147483647, one above the least 32-bit number. Piped answers come in the order source,
// destination, start, count, code, and an empty last line leaves the code out. An answer counts
// once its line has ended: 12 without a line end is still a missing count.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedParameter,
    ::testing::Values(
        DiagnosticCase{{"StartNotANumber"},
                       {"a.dat", "b.dat", "abc", "5"},
                       "",
                       1,
                       "zuplan: POS_ORIGEN 'abc': not a number"},
        DiagnosticCase{{"CountWithAnExponent"},
                       {"a.dat", "b.dat", "0", "1e3"},
                       "",
                       1,
                       "zuplan: CUANTO '1e3': not a number"},
        DiagnosticCase{{"DecimalBeyond32Bits"},
                       {"a.dat", "b.dat", "2147483648", "0"},
                       "",
                       1,
                       "zuplan: POS_ORIGEN '2147483648': outside -2147483648 to 2147483647"},
        DiagnosticCase{{"HexadecimalBeyond32Bits"},
                       {"a.dat", "b.dat", "0", "$100000000"},
                       "",
                       1,
                       "zuplan: CUANTO '$100000000': more than 32 bits"},
        DiagnosticCase{{"NegativeStart"},
                       {"a.dat", "b.dat", "-1", "0"},
                       "",
                       1,
                       "zuplan: POS_ORIGEN '-1': outside 0 to 2147483647"},
        DiagnosticCase{{"LeastCount"},
                       {"a.dat", "b.dat", "0", "-2147483648"},
                       "",
                       1,
                       "zuplan: CUANTO '-2147483648': outside -2147483647 to 2147483647"},
        DiagnosticCase{{"CodeAbove255"},
                       {"a.dat", "b.dat", "0", "5", "300"},
                       "",
                       1,
                       "zuplan: BYTE_CODIF '300': outside 0 to 255"},
        DiagnosticCase{{"CodeBelowNoCoding"},
                       {"a.dat", "b.dat", "0", "5", "-2"},
                       "",
                       1,
                       "zuplan: BYTE_CODIF '-2': outside 0 to 255"},
        // The value is quoted as a shell would need it, whatever it holds.
        DiagnosticCase{{"ValueWithAControlSequence"},
                       {"a.dat", "b.dat", "1\x1b[2J", "0"},
                       "",
                       1,
                       "zuplan: POS_ORIGEN '1'$'\\033''[2J': not a number"},
        DiagnosticCase{{"ValueWithAQuote"},
                       {"a.dat", "b.dat", "it's", "0"},
                       "",
                       1,
                       "zuplan: POS_ORIGEN 'it'\\''s': not a number"},
        DiagnosticCase{{"ThreeParameters"},
                       {"a.dat", "b.dat", "5"},
                       "",
                       1,
                       "zuplan: CUANTO missing: a job takes four or five parameters, the "
                       "dialogue at most two"},
        // Piped answers: the field's own range, the answer as the script
        // wrote it.
        DiagnosticCase{{"PipedStartNotANumber"},
                       {},
                       "a.dat\nb.dat\n1\xc3\xb1\n0\n\n",
                       1,
                       "zuplan: POS_ORIGEN '1\xc3\xb1': not a number"},
        DiagnosticCase{{"PipedLeastCount"},
                       {},
                       "a.dat\nb.dat\n0\n-2147483648\n\n",
                       1,
                       "zuplan: CUANTO '-2147483648': outside -2147483647 to 2147483647"},
        DiagnosticCase{{"PipedCode256"},
                       {},
                       "a.dat\nb.dat\n0\n0\n256\n",
                       1,
                       "zuplan: BYTE_CODIF '256': outside 0 to 255"},
        DiagnosticCase{{"PipedStartBeyond32Bits"},
                       {},
                       "a.dat\nb.dat\n$1FFFFFFFF\n0\n\n",
                       1,
                       "zuplan: POS_ORIGEN '$1FFFFFFFF': more than 32 bits"},
        // Input that ends before an answer ends as Ctrl-C does.
        DiagnosticCase{{"InputEndsBeforeTheSource"},
                       {},
                       "",
                       255,
                       "zuplan: standard input ended before the answer to ORIGEN"},
        DiagnosticCase{{"InputEndsBeforeTheCount"},
                       {},
                       "a.dat\nb.dat\n0\n",
                       255,
                       "zuplan: standard input ended before the answer to CUANTO"},
        DiagnosticCase{{"InputEndsInTheCount"},
                       {},
                       "a.dat\nb.dat\n0\n12",
                       255,
                       "zuplan: standard input ended before the answer to CUANTO"},
        DiagnosticCase{{"InputEndsBeforeTheQuestion"},
                       {"a.dat", "a.dat", "0", "0"},
                       "",
                       255,
                       "zuplan: standard input ended before the answer to the question"}),
    CaseName());

}  // namespace
