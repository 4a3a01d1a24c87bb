#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kDeleteCharacter = 127;

void Extended(std::deque<uint8_t>& codes, uint8_t scan) {
  codes.push_back(0);
  codes.push_back(scan);
}

// The PC's Alt scan code of a letter, either case.
uint8_t AltScanCode(char letter) {
  static constexpr uint8_t kScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return kScans[lower - 'a'];
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The scan code of F1 to F10, which follow one another.
uint8_t FunctionKey(int number) {
  return static_cast<uint8_t>(static_cast<int>(ScanCode::kF1) + number - 1);
}

// The key of a final letter shared by CSI and SS3 forms; 0 for none.
uint8_t LetterKey(char final) {
  switch (final) {
    case 'A': return static_cast<uint8_t>(ScanCode::kUp);
    case 'B': return static_cast<uint8_t>(ScanCode::kDown);
    case 'C': return static_cast<uint8_t>(ScanCode::kRight);
    case 'D': return static_cast<uint8_t>(ScanCode::kLeft);
    case 'H': return static_cast<uint8_t>(ScanCode::kHome);
    case 'F': return static_cast<uint8_t>(ScanCode::kEnd);
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return 0;
  }
}

// The key of a VT220 "ESC [ n ~" sequence; 0 for none.
uint8_t NumberKey(int n) {
  switch (n) {
    case 1:
    case 7: return static_cast<uint8_t>(ScanCode::kHome);
    case 2: return static_cast<uint8_t>(ScanCode::kInsert);
    case 3: return static_cast<uint8_t>(ScanCode::kDelete);
    case 4:
    case 8: return static_cast<uint8_t>(ScanCode::kEnd);
    case 5: return static_cast<uint8_t>(ScanCode::kPageUp);
    case 6: return static_cast<uint8_t>(ScanCode::kPageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKey(n - 11);
    case 23: return static_cast<uint8_t>(ScanCode::kF11);
    case 24: return static_cast<uint8_t>(ScanCode::kF12);
    default: return 0;
  }
}

// A byte that ends a CSI sequence as rxvt's modified keys do (ESC [ 2 ^),
// after a first parameter.
bool IsRxvtModifier(uint8_t byte, int number) {
  return (byte == '$' || byte == '^' || byte == '@') && number >= 0;
}

// The key of the CSI sequence that `last` ends, its first parameter
// `number` (-1 for none); false when `last` cannot end one.
bool EndCsi(uint8_t last, int number, std::deque<uint8_t>& codes) {
  if (last == '~' || IsRxvtModifier(last, number)) {
    if (uint8_t key = NumberKey(number)) Extended(codes, key);
    return true;
  }
  if (last < 0x40 || last > 0x7E) return false;
  if (uint8_t key = LetterKey(static_cast<char>(last))) Extended(codes, key);
  return true;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::deque<uint8_t>& codes) {
  pending_.append(bytes);
  while (!pending_.empty()) {
    size_t taken = DecodeFront(false, codes);
    if (taken == 0) return;
    pending_.erase(0, taken);
  }
}

void KeyDecoder::Settle(std::deque<uint8_t>& codes) {
  while (!pending_.empty()) {
    size_t taken = DecodeFront(true, codes);
    pending_.erase(0, taken == 0 ? pending_.size() : taken);
  }
}

size_t KeyDecoder::Unknown(std::deque<uint8_t>& codes) const {
  if (lineMode_) codes.push_back(kNoSuchCharacter);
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
      if (!lineMode_) codes.push_back(kLineFeed);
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

size_t KeyDecoder::DecodeEscape(bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() < 2) {
    if (!settling) return 0;
    codes.push_back(kEsc);
    return 1;
  }
  char second = pending_[1];
  // A script's Esc stands at the end of its line: no Alt combination there.
  if (lineMode_ && (second == '\n' || second == '\r')) {
    codes.push_back(kEsc);
    return 1;
  }
  if (second == '[') return DecodeCsi(settling, codes);
  if (second == 'O') return DecodeSs3(settling, codes);
  if (IsLetter(second)) {
    Extended(codes, AltScanCode(second));
    return 2;
  }
  if (static_cast<uint8_t>(second) == kEsc) {
    codes.push_back(kEsc);  // the first Esc stood alone
    return 1;
  }
  return 2;  // Alt with anything else: no key
}

size_t KeyDecoder::DecodeSs3(bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() < 3) {
    if (!settling) return 0;
    Extended(codes, AltScanCode('O'));  // Alt+O, not the start of SS3
    return 2;
  }
  if (uint8_t key = LetterKey(pending_[2])) Extended(codes, key);
  return 3;
}

size_t KeyDecoder::DecodeLinuxFunctionKey(bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() < 4) return settling ? pending_.size() : 0;
  char key = pending_[3];
  if (key >= 'A' && key <= 'E') Extended(codes, FunctionKey(key - 'A' + 1));
  return 4;
}

size_t KeyDecoder::DecodeCsi(bool settling, std::deque<uint8_t>& codes) {
  if (pending_.size() >= 3 && pending_[2] == '[') return DecodeLinuxFunctionKey(settling, codes);
  int number = -1;  // the first parameter, -1 when there is none
  bool inFirst = true;
  for (size_t i = 2; i < pending_.size(); ++i) {
    auto c = static_cast<uint8_t>(pending_[i]);
    if (c >= '0' && c <= '9') {
      if (inFirst) number = (number < 0 ? 0 : number) * 10 % 100000 + (c - '0');
      continue;
    }
    if (c >= 0x3A && c <= 0x3F) {  // ; and other parameter bytes end the first parameter
      inFirst = false;
      continue;
    }
    // Intermediate bytes, where they are not rxvt's end of a modified key.
    if (c >= 0x20 && c <= 0x2F && !IsRxvtModifier(c, number)) continue;
    // A byte that cannot belong to the sequence ends it, and is left: no key.
    return EndCsi(c, number, codes) ? i + 1 : i;
  }
  return settling ? pending_.size() : 0;
}
