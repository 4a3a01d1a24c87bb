/*
 * Plays a scripted user for a console and records what the console asks of it. Added bytes wait in
 * one queue, which FetchKeys takes key by key and ReadInputLine line by line, so a byte one of
 * them takes is gone for the other. The hooks run before the queue is looked at, so a test can add
 * input just when it is asked for.
 */
#include "fakes/memory_console.h"

void MemoryConsole::AddKeys(std::string_view codes) {
  for (char c : codes) script_.push_back(static_cast<uint8_t>(c));
}

void MemoryConsole::AddKeys(std::initializer_list<uint8_t> codes) {
  script_.insert(script_.end(), codes.begin(), codes.end());
}

std::string MemoryConsole::Row(int row) const {
  std::string text = Screen().RowText(row);
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void MemoryConsole::Finish(bool afterError) {
  finished_ = true;
  finishedAfterError_ = afterError;
}

bool MemoryConsole::FetchKeys(bool wait, std::deque<uint8_t>& codes) {
  if (!wait) {
    ++keyPolls_;
    if (onKeyPoll_) onKeyPoll_();
  } else if (onKeyWait_) {
    onKeyWait_();
  }
  if (script_.empty()) return false;
  // One key at a time, as a keyboard delivers them.
  uint8_t code = script_.front();
  script_.pop_front();
  codes.push_back(code);
  // An extended key is two codes that must arrive together, so a 0 takes the next code with it.
  if (code == 0 && !script_.empty()) {
    codes.push_back(script_.front());
    script_.pop_front();
  }
  return true;
}

Console::LineRead MemoryConsole::ReadInputLine(std::string& line) {
  if (onKeyWait_) onKeyWait_();
  while (!script_.empty() && line.size() < kLongestAnswerLine) {
    const char byte = static_cast<char>(script_.front());
    script_.pop_front();
    if (byte == '\n') return LineRead::kLine;
    line += byte;
  }
  // A line that reached the length limit still counts as a line, even if the script ran out with
  // it.
  return script_.empty() && line.size() < kLongestAnswerLine ? LineRead::kEnded : LineRead::kLine;
}

void MemoryConsole::ShowCursorShape(uint8_t startLine, uint8_t endLine) {
  cursorShape_ = {startLine, endLine};
  shapesSet_.push_back(cursorShape_);
}

int64_t MemoryConsole::CoarseMilliseconds() {
  ++clockReads_;
  return clockMs_;
}

void MemoryConsole::DrawProgressRow(int row, std::string_view text) {
  progressText_ = text;
  progressRow_ = text.empty() ? 0 : row;
  if (!text.empty()) progressShown_.emplace_back(text);
}
