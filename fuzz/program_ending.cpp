/*
 * Prints the broken property, then aborts so that libFuzzer keeps the input.
 */
#include "program_ending.h"

#include <cstdio>
#include <cstdlib>

void PropertyFailed(const std::string& what) {
  std::fprintf(stderr, "property failed: %s\n", what.c_str());
  std::abort();
}
