#include "platform/posix/typed_lines_console.h"

#include "platform/key_codes.h"
#include "platform/posix/terminal_session.h"

namespace {

// Whether typed bytes hold an Esc that does not end the line: the start of
// a key's sequence, which the terminal showed as typed (^[[Z).
bool HoldsEscapeSequence(std::string_view bytes) {
  for (size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] != '\n') return true;
  }
  return false;
}

}  // namespace

TypedLinesConsole::TypedLinesConsole(int fd, dev_t device) : TerminalConsole(fd, device) {
  model_.SetListener(&teletype_);
}

void TypedLinesConsole::EnterInputMode() {
  // In the middle of a typed line the terminal shows where the user is.
  if (lineUnderWay_) return;
  const InputMode wanted = FieldKeysWanted() ? InputMode::kLine : InputMode::kKeys;
  // The mode first: a key pressed as soon as the prompt shows is taken in it.
  if (wanted != mode_) {
    mode_ = wanted;
    if (wanted == InputMode::kLine) EnterLineMode();
    else EnterKeyMode();
  }
  teletype_.ReachCursor();
  if (wanted == InputMode::kLine) {
    teletype_.LineTypedFromCursor();
    lineUnderWay_ = true;
  }
  Flush();
}

KeyDecoder& TypedLinesConsole::Decoder() {
  return mode_ == InputMode::kLine ? lineDecoder_ : TerminalConsole::Decoder();
}

void TypedLinesConsole::TakeBytes(std::string_view bytes, std::deque<uint8_t>& codes) {
  // The line mode reads a line at most at a time: its end comes last, and
  // the terminal has shown it.
  if (lineUnderWay_ && bytes.back() == '\n') {
    lineUnderWay_ = false;
    teletype_.TypedLineEnded();
  }
  // A sequence the decoder knows no key for gives none: the line would be
  // taken without what the terminal showed of it. It stands as a key that
  // types no character: an extended code no key has.
  if (mode_ == InputMode::kLine && HoldsEscapeSequence(bytes)) {
    codes.push_back(kExtended);
    codes.push_back(0);
  }
  Decoder().Feed(bytes, codes);
}

void TypedLinesConsole::PrintAside(std::string_view text) {
  // It goes among the screen's lines; in the background the terminal is
  // the shell's.
  if (OutputBroken() || WaitingForForeground()) return;
  teletype_.PrintAside(text);
  Flush();
}
