// What the fuzz targets share besides the program's endings, which
// fakes/program_ending.h catches as it does for the unit tests.
#pragma once

#include <string>

#include "fakes/program_ending.h"

// Stops the fuzzer with a message: a property does not hold.
[[noreturn]] void PropertyFailed(const std::string& what);
