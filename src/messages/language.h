// The language file beside the executable: the catalogue's texts and
// letters, and the help screen.
#pragma once

// Fills the catalogue.
void LoadLanguage();
// Section 1 under the title; exit code 0.
[[noreturn]] void ShowHelp();
