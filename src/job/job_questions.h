// The two questions the job asks, written at the cursor and answered by
// one key (folded to upper case), or by a script's line.
#pragma once

#include "job/run_state.h"

// Where the piece is to replace the source: returns once the user confirms;
// the answer no abandons the program.
void ConfirmReplacingTheSource();

// An existing destination is appended to or overwritten as the user
// answers, unless a switch has decided; Esc abandons the program.
void AskAboutExistingDestination(RunState& run);
