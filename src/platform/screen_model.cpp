/*
 * Holds the screen as one array of cells, row after row, with a cursor and a current colour. Put
 * stores a character, tells the listener and then advances; after column 80 it goes on through
 * LineFeed, which scrolls when the cursor is on the last row. Cells are changed before the
 * listener is called, so a listener that reads the model sees the new contents.
 */
#include "platform/screen_model.h"

#include <algorithm>

namespace {

// A cell's place among the cells, row after row; both count from 1.
size_t CellIndex(int column, int row) {
  // Nothing is checked here, so callers must stay on the screen. Column 3 of row 2 is 1 * 80 + 2 =
  // 82.
  return static_cast<size_t>(row - 1) * ScreenModel::kColumns + static_cast<size_t>(column - 1);
}

}  // namespace

ScreenModel::ScreenModel(int rows)
    : rows_(rows > 0 ? rows : 25), cells_(ScreenModel::kColumns * static_cast<size_t>(rows_)) {}

ScreenCell& ScreenModel::CellAt(int column, int row) { return cells_[CellIndex(column, row)]; }

const ScreenCell& ScreenModel::At(int column, int row) const {
  return cells_[CellIndex(column, row)];
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(At(c, row).character);
  return text;
}

void ScreenModel::Clear() {
  std::fill(cells_.begin(), cells_.end(), ScreenCell{' ', color_});
  column_ = 1;
  row_ = 1;
  if (listener_) listener_->Cleared();
}

void ScreenModel::MoveTo(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > rows_) return;
  column_ = column;
  row_ = row;
}

void ScreenModel::LineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ScreenCell{' ', color_});
  if (listener_) listener_->ScrolledUp();
}

void ScreenModel::Put(uint8_t byte) {
  switch (byte) {
    case 7:
      if (listener_) listener_->Bell();
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    case 10: LineFeed(); return;
    case 13: column_ = 1; return;
    default: break;
  }
  CellAt(column_, row_) = ScreenCell{byte, color_};
  // The cursor still stands on the changed cell during this call.
  if (listener_) listener_->CellChanged(column_, row_);
  if (column_ < kColumns) {
    ++column_;
  } else {
    // The wrap does not wait for another character: filling column 80 of the last row scrolls at
    // once.
    column_ = 1;
    LineFeed();
  }
}
