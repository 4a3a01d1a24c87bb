// A fault of the memory disk met while a piece is copied, and what the copy
// leaves: the rows of the copy's fault table, for 32 KiB blocks while a key
// can come and for large steps once none can.
#pragma once

#include <cstddef>
#include <string>

#include "fakes/memory_disk.h"
#include "support/named_case.h"

struct CopyFaultCase : NamedCase {
  bool keyPossible;  // blocks with a key check before each, or large steps
  bool inSystem;     // the system copies, and clones blocks
  DiskOp op;
  int error;     // 0: cut short instead
  size_t limit;  // bytes moved by the cut-short call
  int skip;      // calls of `op` that go well first
  std::string report;
  size_t kept;  // bytes of the piece in the destination afterwards
};
