// Rows of a table of cases that are known by a name: the name shows in
// failures (PrintTo) and, through CaseName, in the test's own name.
#pragma once

#include <concepts>
#include <ostream>
#include <string>

struct NamedCase {
  std::string name;
};

template <typename Case>
requires std::derived_from<Case, NamedCase>
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// For INSTANTIATE_TEST_SUITE_P: each instance named by its row's name.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};
