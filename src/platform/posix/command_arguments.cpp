#include "platform/parameters.h"

// Each argument as the shell split it is one parameter, taken whole.
void SetParameters(int argc, char** argv) {
  SetParameters(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)));
}
