#include "platform/process_start.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

void StartProcess() {
  // A drive that is not ready or a write-protected disk fails the call at
  // once: the system asks the user nothing.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The run-time error line ends in a line feed, as the final screen's
  // lines do, not in the C library's carriage return and line feed.
  _setmode(_fileno(stderr), _O_BINARY);
  // A standard handle that is missing needs nothing: no file the program
  // opens can take its place.
}
