// Someone outside the program asks how far the copy has come (with SIGUSR1,
// as dd's users do, where the system has it). The copy answers each request
// with one line before its next step; a request that came while no copy ran
// goes unanswered.
#pragma once

// A request has come. Safe in a signal handler.
void NoteProgressRequest();
// Whether a request came since the last look; the request is taken.
bool ProgressAsked();
// The copy begins: what was asked before it goes unanswered.
void ForgetProgressRequests();
