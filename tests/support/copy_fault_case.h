// A fault of the memory disk met while a piece is copied, and what the copy
// leaves: the rows of the tables of the copy's faults, for blocks and for
// large steps alike.
#pragma once

#include <cstddef>

#include "fakes/memory_disk.h"
#include "support/named_case.h"

struct CopyFaultCase : NamedCase {
  bool inSystem;  // the system copies
  DiskOp op;
  int error;     // 0: cut short instead
  size_t limit;  // bytes moved by the cut-short call
  int number;    // run-time error
  size_t kept;   // bytes in the destination afterwards
};
