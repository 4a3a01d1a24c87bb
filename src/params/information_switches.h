// --help (or -h) and --version, each as the only parameter: answered in
// plain text before the console starts, so the terminal is never touched.
#pragma once

// Prints the help or the version and ends; returns when the command line is
// anything else, or -h when the language file in use makes it a switch.
void AnswerInformationSwitches();
