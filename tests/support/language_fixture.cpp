/*
 * Reads the committed language file, cuts it into lines and holds the English one as a constant.
 */
#include "support/language_fixture.h"

#include "support/files.h"

std::string DefaultLanguageFixture() { return ReadFile(ZUPLAN_FIXTURES "/zuplan.LNG"); }

std::vector<std::string> DefaultLanguageFixtureLines() {
  std::string file = DefaultLanguageFixture();
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find("\r\n", start);
    lines.push_back(file.substr(start, end - start));
    // A line end is two bytes, so "ab\r\ncd\r\n" gives "ab", then "cd" from 4, and the loop ends
    // at 8 without an empty last line.
    start = end + 2;
  }
  return lines;
}

const std::string kEnglishLanguageFile =
    "[1 Help]\r\nzuplan SOURCE DEST POS COUNT\r\n;\r\n"
    "[2 Interface]\r\nCutter\r\nAborted.\r\nSource: \r\nDest: \r\nPos: \r\nCount: \r\nXor: \r\n"
    "Same file. Replace (Y/N)? \r\nExists. Overwrite or Extend (O/E)? \r\nWriting...\r\nCopied \r\n"
    "[3 Errors]\r\nError!\r\nBad numbers.\r\nNo source \r\nToo many.\r\nNo dest \r\nClose src \r\n"
    "Close dst \r\nTemp file\r\n[4 Keys]\r\nY\r\nQ\r\nO\r\nE\r\nW\r\n";
