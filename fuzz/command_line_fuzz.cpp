// ParseCommandLine on arbitrary parameter lists: it shows the help (0),
// refuses (1), or returns with a job the extraction can use; and a blank in
// front of every parameter changes no number but gives neither the help
// nor a switch.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fakes/memory_console.h"
#include "fakes/memory_disk.h"
#include "job/job.h"
#include "messages/catalogue.h"
#include "params/command_line.h"
#include "params/parse_number.h"
#include "platform/break_flag.h"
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

// Runs ParseCommandLine on the parameters with the given letters.
Ending Parse(const MessageCatalogue& catalogue, const std::vector<std::string>& parameters) {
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
  return end;
}

// The catalogue with switch letters of the input's first bytes when its
// first byte is odd; the bytes taken are passed over.
MessageCatalogue CatalogueFromInput(const uint8_t*& data, size_t& size) {
  MessageCatalogue catalogue = BuiltinCatalogue();
  if (size >= 4 && (data[0] & 1)) {
    for (size_t slot = 3; slot <= 5; ++slot) {
      if (data[slot - 2] != 0) catalogue.KeyLetter[slot] = static_cast<char>(data[slot - 2]);
    }
    data += 4;
    size -= 4;
  } else if (size >= 1) {
    ++data;
    --size;
  }
  return catalogue;
}

// Returned: the job comes from the command line, whole.
void CheckReturnedJob(const std::vector<std::string>& parameters) {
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
  if (TheJob.BYTE_CODIF < -1 || TheJob.BYTE_CODIF > 255) {
    PropertyFailed("BYTE_CODIF outside -1 to 255");
  }
  if (TheJob.appendToDestination && TheJob.askIfDestinationExists) {
    PropertyFailed("appending that still asks");
  }
}

// Error 1's line: one line that names the refused parameter first, then its
// value quoted (or "missing") and why.
bool NamesARefusedParameter(const std::string& report) {
  if (report.find('\n') != std::string::npos) return false;
  for (const char* start : {"zuplan: POS_ORIGEN ", "zuplan: CUANTO ", "zuplan: BYTE_CODIF "}) {
    const std::string prefix = start;
    if (report.rfind(prefix, 0) != 0 || report.size() <= prefix.size()) continue;
    const char next = report[prefix.size()];
    return next == '\'' || next == '$' || next == '\\' ||
           report.compare(prefix.size(), 9, "missing: ") == 0;
  }
  return false;
}

// A blank belongs to no parameter. In front of every one it leaves the
// numbers as they were, but gives neither the help nor a switch.
void CheckBlankedParameters(const MessageCatalogue& catalogue,
                            const std::vector<std::string>& parameters, const Ending& end,
                            const Job& job) {
  std::vector<std::string> blanked = parameters;
  for (std::string& parameter : blanked) parameter.insert(0, 1, ' ');
  Ending blankedEnd = Parse(catalogue, blanked);
  if (blankedEnd.ended && blankedEnd.code == 0) PropertyFailed("the help from a blank parameter");
  if (!blankedEnd.ended) {
    if (TheJob.replaceSourceSilently || !TheJob.askIfDestinationExists ||
        TheJob.appendToDestination) {
      PropertyFailed("a switch from a blank parameter");
    }
  }
  const bool helpShown = end.ended && end.code == 0;
  if (helpShown) return;
  if (blankedEnd.ended != end.ended || blankedEnd.code != end.code) {
    PropertyFailed("a blank in front changed how the parameters end");
  }
  if (!end.ended && (TheJob.POS_ORIGEN != job.POS_ORIGEN || TheJob.CUANTO != job.CUANTO ||
                     TheJob.BYTE_CODIF != job.BYTE_CODIF)) {
    PropertyFailed("a blank in front changed a number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const MessageCatalogue catalogue = CatalogueFromInput(data, size);
  std::vector<std::string> parameters = Split(data, size);

  Ending end = Parse(catalogue, parameters);
  const Job job = TheJob;
  if (end.ended) {
    if (end.code != 0 && end.code != 1) PropertyFailed("an ending other than 0 or 1");
    if (end.code == 0 && !end.report.empty()) PropertyFailed("a report beside the help");
    // The dialogue's Esc, should it run, is an abort with nothing written.
    const bool abortedInTheDialogue =
        end.report == "zuplan: aborted by the user: nothing was written";
    if (end.code == 1 && !end.report.empty() && !NamesARefusedParameter(end.report) &&
        !abortedInTheDialogue) {
      PropertyFailed("error 1 with a line that names no parameter: " + end.report);
    }
  } else {
    CheckReturnedJob(parameters);
  }
  CheckBlankedParameters(catalogue, parameters, end, job);
  return 0;
}
