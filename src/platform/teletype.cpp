#include "platform/teletype.h"

#include "platform/cp437.h"

namespace {

// Beyond every column: a printed line whose end is not known.
constexpr int kUnknownColumn = ScreenModel::kColumns + 2;

bool IsBlank(uint8_t character) { return cp437::Glyph(character) == U' '; }

}  // namespace

void Teletype::LineEnd() {
  out_ += "\r\n";
  ++row_;
  column_ = 1;
}

void Teletype::MoveTo(int column, int row, bool rowAgain) {
  if (row > row_) {
    // The rows between hold nothing yet to print.
    while (row_ < row) LineEnd();
  } else if (row < row_ || column < column_) {
    // Paper does not go back: what comes is printed on a line below.
    if (column_ != 1) out_ += "\r\n";
    row_ = row;
    column_ = 1;
    if (!rowAgain) {
      out_.append(static_cast<size_t>(column - 1), ' ');
      column_ = column;
    }
  }
  // Blanks, mostly: every other character was printed as it came.
  for (; column_ < column; ++column_) {
    cp437::AppendUtf8(out_, cp437::Glyph(screen_.At(column_, row).character));
  }
}

void Teletype::CellChanged(int column, int row) {
  if (row == typedRow_ && column >= typedColumn_) return;  // the terminal shows it already
  typedRow_ = 0;
  const uint8_t character = screen_.At(column, row).character;
  // A blank waits for what follows it on the row: none may follow.
  if (IsBlank(character)) return;
  MoveTo(column, row, false);
  cp437::AppendUtf8(out_, cp437::Glyph(character));
  column_ = column + 1;
}

void Teletype::ScrolledUp() {
  --row_;
  if (typedRow_ > 0) --typedRow_;
}

void Teletype::Cleared() {
  // A new screen begins on a line of its own.
  if (column_ != 1) out_ += "\r\n";
  row_ = 1;
  column_ = 1;
  typedRow_ = 0;
}

void Teletype::Bell() { out_ += '\a'; }

void Teletype::ReachCursor() { MoveTo(screen_.Column(), screen_.Row(), true); }

void Teletype::LineTypedFromCursor() {
  typedRow_ = screen_.Row();
  typedColumn_ = screen_.Column();
  column_ = kUnknownColumn;
}

void Teletype::TypedLineEnded() {
  ++row_;
  column_ = 1;
}

void Teletype::PrintAside(std::string_view line) {
  if (column_ != 1) out_ += "\r\n";
  out_ += line;
  out_ += "\r\n";
  // The row's text that follows goes on the new line, at its column.
  column_ = 1;
}

void Teletype::EndOnFreshLine() {
  if (screen_.Row() > row_) MoveTo(1, screen_.Row(), false);
  else if (column_ != 1) LineEnd();
}
