/*
 * Keeps the parameters in one process-wide list that SetParameters replaces whole and ParamStr
 * copies from, parameter 1 being element 0.
 */
#include "platform/parameters.h"

namespace {
std::vector<std::string> commandLineParameters;
}

void SetParameters(std::vector<std::string> parameters) {
  commandLineParameters = std::move(parameters);
}

int ParamCount() { return static_cast<int>(commandLineParameters.size()); }

std::string ParamStr(int n) {
  if (n < 1 || n > ParamCount()) return {};
  return commandLineParameters[static_cast<size_t>(n - 1)];
}
