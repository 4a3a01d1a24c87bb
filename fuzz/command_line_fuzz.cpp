// ParseCommandLine on arbitrary parameter lists: it shows the help (0),
// refuses (1), or returns with a job the extraction can use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "job/job.h"
#include "messages/catalogue.h"
#include "params/command_line.h"
#include "params/parse_number.h"
#include "platform/break_flag.h"
#include "fakes/memory_console.h"
#include "fakes/memory_disk.h"
#include "platform/parameters.h"
#include "program_ending.h"

namespace {

constexpr size_t kMostParameters = 12;
constexpr uint8_t kEsc = 27;

// The input: a first byte that, when odd, makes the next three bytes the
// switch letters (as a language file may give them); then the parameters,
// separated by byte 0, which no argument of a process can hold.
std::vector<std::string> Split(const uint8_t* data, size_t size) {
  std::vector<std::string> parameters;
  std::string current;
  bool any = false;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parameters.push_back(current);
      current.clear();
      if (parameters.size() == kMostParameters) return parameters;
    } else {
      current += static_cast<char>(data[i]);
    }
    any = true;
  }
  if (any) parameters.push_back(current);
  return parameters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  MessageCatalogue catalogue = BuiltinCatalogue();
  if (size >= 4 && (data[0] & 1)) {
    for (int slot = 3; slot <= 5; ++slot) {
      if (data[slot - 2] != 0) catalogue.KeyLetter[slot] = static_cast<char>(data[slot - 2]);
    }
    data += 4;
    size -= 4;
  } else if (size >= 1) {
    ++data;
    --size;
  }
  std::vector<std::string> parameters = Split(data, size);

  MemoryConsole console;
  MemoryDisk disk;
  UseConsole(&console);
  UseDisk(&disk);
  // Should the dialogue run, Esc leaves it at once.
  console.AddKeys({kEsc});
  Catalogue = catalogue;
  TheJob = Job{};
  SetParameters(parameters);
  ClearBreakRequest();

  Ending end = RunToEnd([] { ParseCommandLine(); });
  UseConsole(nullptr);
  UseDisk(nullptr);

  if (end.ended) {
    if (end.code != 0 && end.code != 1) PropertyFailed("an ending other than 0 or 1");
    if (!end.report.empty()) PropertyFailed("a run-time error report");
    return 0;
  }
  // Returned: the job comes from the command line, whole.
  if (parameters.size() < 4) PropertyFailed("returned without four parameters");
  if (TheJob.ORIGEN != parameters[0] || TheJob.DESTINO != parameters[1]) {
    PropertyFailed("the names are not the parameters as given");
  }
  int32_t number;
  if (!ParseNumber(parameters[2], &number) || number != TheJob.POS_ORIGEN) {
    PropertyFailed("POS_ORIGEN is not parameter 3");
  }
  if (!ParseNumber(parameters[3], &number) || number != TheJob.CUANTO) {
    PropertyFailed("CUANTO is not parameter 4");
  }
  if (TheJob.POS_ORIGEN < 0) PropertyFailed("POS_ORIGEN below 0");
  if (TheJob.CUANTO == INT32_MIN) PropertyFailed("CUANTO -2147483648");
  if (TheJob.BYTE_CODIF < -1 || TheJob.BYTE_CODIF > 255) PropertyFailed("BYTE_CODIF outside -1 to 255");
  if (TheJob.appendToDestination && TheJob.askIfDestinationExists) {
    PropertyFailed("appending that still asks");
  }
  return 0;
}
