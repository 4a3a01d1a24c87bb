#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/key_codes.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kDeleteCharacter = 127;

// A key of a sequence, and the modifiers the sequence itself names.
struct SequenceKey {
  bool found = false;
  PcKey key = PcKey::kEsc;
  Modifiers held;
};

SequenceKey Key(PcKey key, bool shift = false) {
  return SequenceKey{true, key, Modifiers{shift, false, false}};
}

// F1 to F10, which follow one another.
PcKey FunctionKey(int number) {
  return static_cast<PcKey>(static_cast<int>(PcKey::kF1) + number - 1);
}

// The parameters of a sequence: numbers apart by ";", each perhaps with
// sub-parameters behind ":", which are passed over.
struct Parameters {
  int count = 0;
  int first = 0;
  int last = 0;
};

bool IsParameterByte(uint8_t c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }

// Beyond every number a key's sequence holds: a parameter saturates there,
// and gives no key.
constexpr int kParameterBeyondEveryKey = 9999;

// Reads the parameter bytes from `at` on; returns where they end.
size_t ReadParameters(const std::string& bytes, size_t at, Parameters* parameters) {
  bool inSubParameter = false;
  int value = 0;
  bool any = false;
  for (; at < bytes.size() && IsParameterByte(static_cast<uint8_t>(bytes[at])); ++at) {
    char c = bytes[at];
    any = true;
    if (c == ';') {
      parameters->last = value;
      if (parameters->count++ == 0) parameters->first = value;
      value = 0;
      inSubParameter = false;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (!inSubParameter) {
      value = std::min(value * 10 + (c - '0'), kParameterBeyondEveryKey);
    }
  }
  if (any) {
    parameters->last = value;
    if (parameters->count++ == 0) parameters->first = value;
  }
  return at;
}

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl; an
// empty one is none. False for one beyond them (Meta and others the PC
// lacks).
bool XtermModifiers(int parameter, Modifiers* held) {
  if (parameter == 0) parameter = 1;
  if (parameter > 8) return false;
  const int bits = parameter - 1;
  held->shift = held->shift || (bits & 1) != 0;
  held->alt = held->alt || (bits & 2) != 0;
  held->ctrl = held->ctrl || (bits & 4) != 0;
  return true;
}

// `found` with the xterm modifier that is the last parameter, where there
// are parameters (ESC [ 1 ; 5 D, or ESC [ 5 D and ESC O 5 D from an older
// xterm); none for a modifier the PC lacks.
SequenceKey WithLastModifier(SequenceKey found, const Parameters& parameters) {
  if (found.found && parameters.count > 0 && !XtermModifiers(parameters.last, &found.held)) {
    return {};
  }
  return found;
}

// Appends the codes of `found`, with Alt where an Esc came before it.
void AppendFound(SequenceKey found, bool alt, std::deque<uint8_t>& codes) {
  if (!found.found) return;
  found.held.alt = found.held.alt || alt;
  AppendPcKey(found.key, found.held, codes);
}

// The key of a final letter that CSI and SS3 forms share.
SequenceKey LetterKey(char final) {
  switch (final) {
    case 'A': return Key(PcKey::kUp);
    case 'B': return Key(PcKey::kDown);
    case 'C': return Key(PcKey::kRight);
    case 'D': return Key(PcKey::kLeft);
    case 'H': return Key(PcKey::kHome);
    case 'F': return Key(PcKey::kEnd);
    case 'E': return Key(PcKey::kPad5);  // the keypad's middle key without Num Lock
    case 'P': return Key(PcKey::kF1);
    case 'Q': return Key(PcKey::kF2);
    case 'R': return Key(PcKey::kF3);
    case 'S': return Key(PcKey::kF4);
    default: return {};
  }
}

// rxvt's arrows with a modifier: Shift as ESC [ a to d, Ctrl as ESC O a to d.
SequenceKey RxvtArrow(char final, bool ctrl) {
  if (final < 'a' || final > 'd') return {};
  SequenceKey arrow = LetterKey(static_cast<char>(final - 'a' + 'A'));
  arrow.held = Modifiers{!ctrl, ctrl, false};
  return arrow;
}

// The keypad in application mode, as SS3 and a letter.
SequenceKey KeypadKey(char final) {
  switch (final) {
    case 'M': return Key(PcKey::kPadEnter);
    case 'j': return Key(PcKey::kPadStar);
    case 'k': return Key(PcKey::kPadPlus);
    case 'm': return Key(PcKey::kPadMinus);
    case 'o': return Key(PcKey::kPadSlash);
    default: return {};
  }
}

// The key of "ESC [ n ~". The function keys beyond F10: in xterm's family
// F11 and F12; where Shift+F1 to F10 come as F11 to F20 (rxvt, the Linux
// console), those, with 23 and 24 taken for Shift+F1 and Shift+F2, whose
// codes they also are.
SequenceKey NumberKey(int n, TerminalFamily family) {
  switch (n) {
    case 1:
    case 7: return Key(PcKey::kHome);
    case 2: return Key(PcKey::kInsert);
    case 3: return Key(PcKey::kDelete);
    case 4:
    case 8: return Key(PcKey::kEnd);
    case 5: return Key(PcKey::kPageUp);
    case 6: return Key(PcKey::kPageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return Key(FunctionKey(n - 10));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return Key(FunctionKey(n - 11));
    default: break;
  }
  if (family == TerminalFamily::kXterm) {
    if (n == 23) return Key(PcKey::kF11);
    if (n == 24) return Key(PcKey::kF12);
    return {};
  }
  // F11 to F20 are 23 to 26, 28, 29 and 31 to 34.
  static constexpr int kShiftedFunctionKeys[10] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 10; ++i) {
    if (kShiftedFunctionKeys[i] == n) return Key(FunctionKey(i + 1), true);
  }
  return {};
}

// rxvt ends a modified "ESC [ n ~" with $ for Shift, ^ for Ctrl and @ for
// both.
bool IsRxvtModifier(uint8_t byte) { return byte == '$' || byte == '^' || byte == '@'; }

// The key of "ESC [ n" ended by `final`, which is ~ or one of rxvt's.
SequenceKey TildeKey(const Parameters& parameters, uint8_t final, TerminalFamily family) {
  SequenceKey found = NumberKey(parameters.first, family);
  if (!found.found) return found;
  // Only F11 and F12 themselves give rxvt's 23 and 24 with Shift.
  if (family == TerminalFamily::kRxvt && (final == '$' || final == '@') &&
      (parameters.first == 23 || parameters.first == 24)) {
    found = Key(parameters.first == 23 ? PcKey::kF11 : PcKey::kF12);
  }
  if (final == '$' || final == '@') found.held.shift = true;
  if (final == '^' || final == '@') found.held.ctrl = true;
  if (final == '~' && parameters.count >= 2 && !XtermModifiers(parameters.last, &found.held)) {
    return {};
  }
  return found;
}

// The key of a whole CSI sequence, by its parameters and final byte.
SequenceKey CsiKey(const Parameters& parameters, uint8_t final, TerminalFamily family) {
  if (final == '~' || (IsRxvtModifier(final) && parameters.count > 0)) {
    return TildeKey(parameters, final, family);
  }
  if (final == 'Z') return Key(PcKey::kTab, true);  // Shift+Tab
  if (family == TerminalFamily::kRxvt && parameters.count == 0 && final >= 'a' && final <= 'd') {
    return RxvtArrow(static_cast<char>(final), false);
  }
  return WithLastModifier(LetterKey(static_cast<char>(final)), parameters);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::deque<uint8_t>& codes) {
  while (!bytes.empty()) {
    if (droppingSequence_) {
      bytes.remove_prefix(PassOverDroppedSequence(bytes));
      continue;
    }
    // What is kept is parsed again as more bytes come: it never grows
    // beyond the longest sequence.
    const size_t room = kLongestSequence - pending_.size();
    const size_t taken = std::min(room, bytes.size());
    pending_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    DecodePending(codes);
    if (pending_.size() == kLongestSequence) DropPendingSequence(codes);
  }
}

void KeyDecoder::DecodePending(std::deque<uint8_t>& codes) {
  while (!pending_.empty()) {
    size_t taken = DecodeFront(false, codes);
    if (taken == 0) return;
    pending_.erase(0, taken);
  }
}

void KeyDecoder::DropPendingSequence(std::deque<uint8_t>& codes) {
  pending_.clear();
  droppingSequence_ = true;
  // No key, as a character no key gives.
  Unknown(codes);
}

size_t KeyDecoder::PassOverDroppedSequence(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); ++at) {
    const auto c = static_cast<uint8_t>(bytes[at]);
    if (c >= 0x20 && c <= 0x3F) continue;  // parameters and intermediates
    droppingSequence_ = false;
    // A final byte ends the sequence; any other byte is decoded.
    return c >= 0x40 && c <= 0x7E ? at + 1 : at;
  }
  return bytes.size();
}

void KeyDecoder::Settle(std::deque<uint8_t>& codes) {
  droppingSequence_ = false;
  while (!pending_.empty()) {
    size_t taken = DecodeFront(true, codes);
    pending_.erase(0, taken == 0 ? pending_.size() : taken);
  }
}

size_t KeyDecoder::Unknown(std::deque<uint8_t>& codes) const {
  if (typedLines_) codes.push_back(kNoSuchCharacter);
  return 1;
}

size_t KeyDecoder::DecodeFront(bool settling, std::deque<uint8_t>& codes) {
  const auto first = static_cast<uint8_t>(pending_[0]);
  bool wasCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = false;
  if (first == kEsc) return DecodeEscape(settling, codes);
  if (first >= 0x80) return DecodeCharacter(settling, codes);
  DecodeAscii(first, wasCarriageReturn, codes);
  return 1;
}

void KeyDecoder::DecodeAscii(uint8_t byte, bool afterCarriageReturn, std::deque<uint8_t>& codes) {
  switch (byte) {
    case kCarriageReturn:
      afterCarriageReturn_ = true;
      codes.push_back(kCarriageReturn);
      break;
    case kLineFeed:
      if (!typedLines_) codes.push_back(kLineFeed);
      else if (!afterCarriageReturn) codes.push_back(kCarriageReturn);
      break;
    case kDeleteCharacter:
    case kBackspace: codes.push_back(kBackspace); break;
    case 0:
      // A NUL byte (Ctrl-@) gives no key: a lone 0 would make the next key
      // pass for the scan code of an extended key.
      Unknown(codes);
      break;
    default: codes.push_back(byte);
  }
}

size_t KeyDecoder::DecodeCharacter(bool settling, std::deque<uint8_t>& codes) {
  char32_t cp;
  int n = cp437::DecodeUtf8(pending_, &cp);
  if (n == 0) {  // unfinished: wait for the rest, unless none is coming
    if (!settling) return 0;
    Unknown(codes);
    return pending_.size();
  }
  if (n < 0) return Unknown(codes);  // not UTF-8
  int byte = cp437::ByteFor(cp);
  if (byte >= 0) codes.push_back(static_cast<uint8_t>(byte));
  else Unknown(codes);
  return static_cast<size_t>(n);
}

void KeyDecoder::AltCharacter(uint8_t byte, std::deque<uint8_t>& codes) const {
  PcKey key;
  Modifiers held;
  // The byte a terminal's Backspace sends is Backspace, not Ctrl+Backspace.
  if (byte == kDeleteCharacter) {
    key = PcKey::kBackspace;
  } else if (!KeyGivingCharacter(byte, &key, &held)) {
    return;  // Alt with NUL, which several keys send: no key
  }
  held.alt = true;
  AppendPcKey(key, held, codes);
}

size_t KeyDecoder::DecodeEscape(bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() < 2) {
    if (!settling) return 0;
    codes.push_back(kEsc);
    return 1;
  }
  const auto second = static_cast<uint8_t>(pending_[1]);
  // An Esc typed at the end of a line: no Alt combination there.
  if (typedLines_ && (second == kLineFeed || second == kCarriageReturn)) {
    codes.push_back(kEsc);
    return 1;
  }
  if (second == '[') return DecodeCsi(0, false, settling, codes);
  if (second == 'O') return DecodeSs3(0, false, settling, codes);
  if (second == kEsc) {
    if (AltIsAnEscInFront()) {
      // Alt with a key of a sequence: the sequence's Esc follows the first.
      if (pending_.size() < 3 && !settling) return 0;
      if (pending_.size() >= 3 && pending_[2] == '[') return DecodeCsi(1, true, settling, codes);
      if (pending_.size() >= 3 && pending_[2] == 'O') return DecodeSs3(1, true, settling, codes);
    }
    codes.push_back(kEsc);  // the first Esc stood alone
    return 1;
  }
  // Alt with a character beyond ASCII: no key of the PC's.
  if (second < 0x80) AltCharacter(second, codes);
  return 2;
}

size_t KeyDecoder::DecodeSs3(size_t start, bool alt, bool settling, std::deque<uint8_t>& codes) {
  Parameters parameters;
  const size_t end = ReadParameters(pending_, start + 2, &parameters);
  if (end >= pending_.size()) {
    if (!settling) return 0;
    AppendPcKey(PcKey::kO, Modifiers{false, false, true}, codes);  // Alt+O, not the start of SS3
    return start + 2;
  }
  const auto final = static_cast<char>(pending_[end]);
  // A byte that cannot end the sequence ends it, and is left: no key.
  if (final < 0x40 || final > 0x7E) return end;
  SequenceKey found = LetterKey(final);
  if (!found.found) found = KeypadKey(final);
  if (!found.found && family_ == TerminalFamily::kRxvt) found = RxvtArrow(final, true);
  AppendFound(WithLastModifier(found, parameters), alt, codes);
  return end + 1;
}

size_t KeyDecoder::DecodeLinuxFunctionKey(size_t start, bool alt, bool settling,
                                          std::deque<uint8_t>& codes) {
  if (pending_.size() < start + 4) return settling ? pending_.size() : 0;
  char key = pending_[start + 3];
  if (key >= 'A' && key <= 'E') AppendFound(Key(FunctionKey(key - 'A' + 1)), alt, codes);
  return start + 4;
}

size_t KeyDecoder::DecodeCsi(size_t start, bool alt, bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() == start + 2) {
    if (!settling) return 0;
    AltCharacter('[', codes);  // Alt+[, not the start of CSI
    return start + 2;
  }
  if (pending_[start + 2] == '[') {
    return DecodeLinuxFunctionKey(start, alt, settling, codes);
  }
  size_t i = start + 2;
  // A private marker (<, =, > or ?) begins a terminal's report, no key.
  const bool report = i < pending_.size() && pending_[i] >= 0x3C && pending_[i] <= 0x3F;
  if (report) ++i;
  Parameters parameters;
  i = ReadParameters(pending_, i, &parameters);
  bool intermediate = false;
  for (; i < pending_.size(); ++i) {
    const auto c = static_cast<uint8_t>(pending_[i]);
    // rxvt's $ after a number ends the sequence as Shift.
    if (c == '$' && parameters.count > 0 && !intermediate) break;
    if (c < 0x20 || c > 0x2F) break;
    intermediate = true;
  }
  if (i >= pending_.size()) return settling ? pending_.size() : 0;
  const auto final = static_cast<uint8_t>(pending_[i]);
  // A byte that cannot end the sequence ends it, and is left: no key.
  if (final != '$' && (final < 0x40 || final > 0x7E)) return i;
  if (!report && !intermediate) AppendFound(CsiKey(parameters, final, family_), alt, codes);
  return i + 1;
}
