// The key decoder on arbitrary bytes, split at arbitrary points: it never
// gives more codes than the bytes it has taken, every extended code 0 is
// followed by its scan code, how the bytes arrive changes nothing once the
// input settles, and in typed lines an Esc that ends a line is Esc; in each
// terminal family. A few KiB show every sequence many times over.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "program_ending.h"

namespace {

constexpr size_t kLongestInput = 4096;
// As the console reads a terminal.
constexpr size_t kConsoleRead = 256;

// Codes from feeding the bytes in pieces of the given lengths (cycled),
// checking after every piece that no code came without its bytes.
std::deque<uint8_t> Decode(bool typedLines, TerminalFamily family, std::string_view bytes,
                           const std::vector<size_t>& pieces) {
  KeyDecoder decoder(typedLines, family);
  std::deque<uint8_t> codes;
  size_t fed = 0;
  for (size_t n = 0; fed < bytes.size(); ++n) {
    size_t length = pieces[n % pieces.size()];
    if (length > bytes.size() - fed) length = bytes.size() - fed;
    decoder.Feed(bytes.substr(fed, length), codes);
    fed += length;
    // Bytes kept for an unfinished sequence have given nothing yet.
    size_t taken = decoder.Pending() ? fed - 1 : fed;
    if (codes.size() > taken) PropertyFailed("more codes than bytes taken");
  }
  decoder.Settle(codes);
  if (decoder.Pending()) PropertyFailed("bytes kept after settling");
  if (codes.size() > bytes.size()) PropertyFailed("more codes than bytes");
  return codes;
}

void CheckExtendedKeys(const std::deque<uint8_t>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] != 0) continue;
    if (i + 1 == codes.size() || codes[i + 1] == 0) PropertyFailed("a 0 without a scan code");
    ++i;
  }
}

// In typed lines an Esc that ends a line is Esc, whatever came before, once
// the bytes before it are decoded.
void CheckEscAtTheEndOfALine(TerminalFamily family, std::string_view bytes) {
  KeyDecoder decoder(true, family);
  std::deque<uint8_t> codes;
  decoder.Feed(bytes, codes);
  if (decoder.Pending()) return;
  size_t before = codes.size();
  decoder.Feed("\x1b\n", codes);
  if (codes.size() != before + 2 || codes[before] != 27 || codes[before + 1] != 13) {
    PropertyFailed("an Esc ending a line is no Esc");
  }
}

}  // namespace

// The input: a first byte whose low bit chooses typed lines, whose next four
// bits count the piece lengths that follow and whose two bits above those
// choose the terminal family; then those lengths (1 to 16 bytes each); then
// the bytes the terminal sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kLongestInput) return 0;
  const bool typedLines = data[0] & 1;
  static constexpr TerminalFamily kFamilies[4] = {TerminalFamily::kXterm, TerminalFamily::kRxvt,
                                                  TerminalFamily::kLinux, TerminalFamily::kXterm};
  const TerminalFamily family = kFamilies[(data[0] >> 5) & 3];
  size_t pieceCount = (data[0] >> 1) & 15;
  if (pieceCount > size - 1) pieceCount = size - 1;
  std::vector<size_t> pieces;
  for (size_t i = 0; i < pieceCount; ++i) pieces.push_back(data[1 + i] % 16 + 1);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1 + pieceCount),
                         size - 1 - pieceCount);

  std::deque<uint8_t> read = Decode(typedLines, family, bytes, {kConsoleRead});
  std::deque<uint8_t> oneByOne = Decode(typedLines, family, bytes, {1});
  CheckExtendedKeys(read);
  if (typedLines) CheckEscAtTheEndOfALine(family, bytes);
  if (oneByOne != read) PropertyFailed("byte by byte gives other codes than the console's reads");
  if (!pieces.empty() && Decode(typedLines, family, bytes, pieces) != read) {
    PropertyFailed("pieces give other codes than the console's reads");
  }
  return 0;
}
