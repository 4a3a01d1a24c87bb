#include <windows.h>
#include <shellapi.h>

#include "platform/parameters.h"
#include "platform/windows/wide_text.h"

// The arguments as the system's own rules split the wide command line, each
// taken whole; the narrow argv would have lost what the code page lacks.
void SetParameters(int, char**) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> parameters;
  for (int i = 1; arguments && i < count; ++i) parameters.push_back(Utf8FromWide(arguments[i]));
  LocalFree(arguments);
  SetParameters(std::move(parameters));
}
