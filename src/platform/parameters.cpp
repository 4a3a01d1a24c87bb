#include "platform/parameters.h"

namespace {
std::vector<std::string> parameters;
}

void SetParameters(std::vector<std::string> list) { parameters = std::move(list); }

int ParamCount() { return static_cast<int>(parameters.size()); }

std::string ParamStr(int n) {
  if (n < 1 || n > ParamCount()) return {};
  return parameters[static_cast<size_t>(n - 1)];
}
