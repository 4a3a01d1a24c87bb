#include "platform/diagnostic_output.h"

#include <cstdio>

// A terminal takes the bytes as they are: names are bytes here.
void WriteDiagnosticLines(std::string_view lines) {
  (void)std::fwrite(lines.data(), 1, lines.size(), stderr);
}
