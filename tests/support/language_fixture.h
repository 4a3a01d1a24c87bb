// Language files for tests: the exact bytes the program writes, and a small
// English translation with other answer and switch letters.
#pragma once

#include <string>
#include <vector>

// The committed copy of the default language file.
std::string DefaultLanguageFixture();
// Its lines, without their line ends.
std::vector<std::string> DefaultLanguageFixtureLines();

// Letters: Y / Q at the same-file question, O / E at the destination
// question, switches O, E and W.
extern const std::string kEnglishLanguageFile;
