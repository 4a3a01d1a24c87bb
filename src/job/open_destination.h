// The destination on the roads that write the piece straight into it: a
// file of its own, found by its name, or the source itself.
#pragma once

#include "job/run_state.h"

// Whether the destination is the source itself: one name given twice, or
// another name found to lead to the source's file. The destination is
// found without being opened. Called with the source open.
void FindDestination(RunState& run);

// Opens the destination found (or creates it) for writing, asking about
// one that exists; the source itself is opened a second time.
void OpenDestination(RunState& run);
