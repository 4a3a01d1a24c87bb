// What the process needs before anything else runs: called first of all.
#pragma once

// Every file the program opens gets a number of its own, never one that its
// screen or error report is written to; failures arrive as errors, not as
// signals that end the process.
void StartProcess();
