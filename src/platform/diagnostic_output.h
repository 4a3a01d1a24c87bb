// Where the diagnostic lines go: standard error, in the characters its
// reader shows.
#pragma once

#include <string_view>

// Writes UTF-8 lines to standard error: to a console as the console's own
// characters, to a file or a pipe as the bytes they are. Nothing is left to
// tell if standard error is gone.
void WriteDiagnosticLines(std::string_view lines);
