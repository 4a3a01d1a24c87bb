// The dialogue on arbitrary standard input, as a script writes it: the job's
// names and numbers are the script's lines as written, or the run is
// refused; and not a byte beyond the last answer's line is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/memory_console.h"
#include "fakes/memory_disk.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "params/dialogue.h"
#include "params/parse_number.h"
#include "platform/break_flag.h"
#include "program_ending.h"

namespace {

constexpr int kAnswers = 5;

// The lines as a script wrote them: up to each line feed; a byte-order mark
// opens the input, blanks and a CR before a line end are none of the line.
// `ends` is where each line's feed ends.
std::vector<std::string> WrittenLines(const std::string& input, std::vector<size_t>* ends) {
  std::vector<std::string> lines;
  size_t at = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (lines.size() < kAnswers) {
    const size_t end = input.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = input.substr(at, end - at);
    line.erase(line.find_last_not_of(" \t\r") + 1);
    lines.push_back(line);
    ends->push_back(end + 1);
    at = end + 1;
  }
  return lines;
}

bool IsNumber(const std::string& line, int32_t value) {
  int32_t parsed;
  return ParseNumber(line, &parsed) && parsed == value;
}

// Returned: every field is its line.
void CheckJob(const std::vector<std::string>& lines) {
  if (lines.size() < kAnswers) PropertyFailed("a job from fewer lines than answers");
  if (TheJob.ORIGEN != lines[0]) PropertyFailed("ORIGEN is not its line as written");
  const std::string& destination = lines[1].empty() ? lines[0] : lines[1];
  if (TheJob.DESTINO != destination) PropertyFailed("DESTINO is not its line as written");
  if (!IsNumber(lines[2], TheJob.POS_ORIGEN)) PropertyFailed("POS_ORIGEN is not its line");
  if (!IsNumber(lines[3], TheJob.CUANTO)) PropertyFailed("CUANTO is not its line");
  if (lines[4].empty() ? TheJob.BYTE_CODIF != -1 : !IsNumber(lines[4], TheJob.BYTE_CODIF)) {
    PropertyFailed("BYTE_CODIF is not its line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<size_t> ends;
  const std::vector<std::string> lines = WrittenLines(input, &ends);

  MemoryConsole console;
  MemoryDisk disk;
  UseConsole(&console);
  UseDisk(&disk);
  Catalogue = BuiltinCatalogue();
  TheJob = Job{};
  ClearBreakRequest();
  console.GiveKeysAsScript();
  console.AddKeys(input);
  const Ending end = RunToEnd(AskParameters);
  const std::string left = console.InputLeft();
  UseConsole(nullptr);
  UseDisk(nullptr);

  if (!end.ended) {
    CheckJob(lines);
    if (left != input.substr(ends[kAnswers - 1])) {
      PropertyFailed("read beyond the last answer's line");
    }
    return 0;
  }
  if (end.code != 1 && end.code != 255) PropertyFailed("an ending other than 1 or 255");
  if (end.code == 255 && lines.size() == kAnswers)
    PropertyFailed("a break with every answer given");
  if (end.report.find('\n') != std::string::npos) PropertyFailed("a line end in the report");
  // The end came at some answer's line: nothing after it was read.
  bool atALineEnd = left.empty();
  for (size_t at : ends) atALineEnd = atALineEnd || left == input.substr(at);
  if (!atALineEnd) PropertyFailed("the run ended in the middle of a line");
  return 0;
}
