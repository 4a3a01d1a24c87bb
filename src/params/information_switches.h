// --help and --version, each as the only parameter: answered in plain text
// before the console starts, so the terminal is never touched.
#pragma once

// Prints the help or the version and ends with exit code 0; returns when
// the command line is anything else.
void AnswerInformationSwitches();
