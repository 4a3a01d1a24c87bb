// A second thread for work alongside the job's own. The signals the program
// acts on never reach it and it never acts on a Ctrl-Break, so that every
// ending of the program stays with the job's thread.
#pragma once

struct HelperThread {
  void (*work)(void* context) = nullptr;
  void* context = nullptr;
  // The system's handle of the thread, as the system has it.
  alignas(8) unsigned char native[16] = {};
  bool running = false;
};

// Runs work(context) on a new thread; false when the system gives none, or
// by the rule (the process may run on one processor only, where two
// threads would only take turns on it): the work must then be done in turn.
bool StartHelper(HelperThread* helper, void (*work)(void* context), void* context);
// Waits until the work has returned; nothing when no thread runs.
void JoinHelper(HelperThread* helper);
// When helpers start: where a second processor lets them pay off (the
// program's rule), never (as on a system with no thread to give), or
// always, on one processor too (for tests that must see two threads on any
// machine).
enum class HelperRule { kWhereTheyPay, kNever, kAlways };
void SetHelperRule(HelperRule rule);

// A moment's pause in a wait that looks again and again at what another
// thread does (the `look`th time): the processor's hint, where it has one,
// and now and then the processor itself, in case the other thread waits
// for it.
void RelaxWhileWaiting(int look);

// Whether the calling thread is a helper's.
bool OnHelperThread();

// For the systems' own starts: whether the process may run on more than one
// processor at once; a new thread that runs RunHelperWork(helper), its
// handle kept in `native`, false when none is given; the helper's work, on
// its new thread.
bool SecondProcessor();
bool StartHelperThread(HelperThread* helper);
void RunHelperWork(HelperThread* helper);
