// zuplan: cuts a piece out of one file and writes it into another.
#include "job/run_job.h"
#include "messages/language.h"
#include "messages/run_time_errors.h"
#include "messages/screen_reports.h"
#include "params/command_line.h"
#include "params/information_switches.h"
#include "platform/console.h"
#include "platform/disk.h"
#include "platform/parameters.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
  UseRunTimeErrorWords();
  StartProcess();
  SetParameters(argc, argv);
  StartDisk();
  AnswerInformationSwitches();
  StartConsole();
  LoadLanguage();
  ShowTitle();
  ParseCommandLine();
  WriteLineEnd();
  WriteLineEnd();
  WriteLineEnd();
  RunJob();
}
