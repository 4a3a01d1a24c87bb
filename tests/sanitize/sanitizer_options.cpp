// Defaults of the sanitizers in the checked build of the program: a report
// ends the run with its own exit code, so that no test can take it for one
// of the program's endings. The environment's options come on top.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:exitcode=86:strict_string_checks=1:"
         "detect_stack_use_after_return=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=86";
}

extern "C" const char* __lsan_default_options() { return "exitcode=86"; }
