/*
 * Renders the screen as text and writes it whole. The order of the tests matters: error is read
 * only after WriteFully has failed.
 */
#include "platform/posix/final_screen_output.h"

#include <unistd.h>

#include "platform/final_screen.h"
#include "platform/posix/whole_writes.h"
#include "platform/program_end.h"

void WriteFinalScreenOut(const ScreenModel& screen, int fd, bool afterError) {
  int error;
  if (WriteFully(fd, FinalScreenText(screen), &error) || afterError || ReaderHasLeft(error)) return;
  FailWritingStream(error, fd == STDERR_FILENO ? "standard error" : "standard output");
}
