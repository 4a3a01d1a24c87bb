// The console's own picture of the 80-column text screen: characters,
// colours and the cursor. Every console write goes through it first, so the
// cursor position is always known without asking the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenCell {
  uint8_t character = ' ';
  uint8_t color = 7;
};

// What a terminal must do to show the model's changes.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  virtual void CellChanged(int column, int row) = 0;
  virtual void ScrolledUp() = 0;  // every row moved up one, a blank last row
  virtual void Cleared() = 0;
  virtual void Bell() = 0;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;

  explicit ScreenModel(int rows = 25);

  void SetListener(ScreenListener* listener) { listener_ = listener; }

  int Rows() const { return rows_; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  uint8_t Color() const { return color_; }
  void SetColor(uint8_t color) { color_ = color; }

  void Clear();
  // A position off the screen leaves the cursor where it is.
  void MoveTo(int column, int row);
  // One byte at the cursor: 7 beeps, 8 back one column (not past column 1),
  // 10 down one row, 13 to column 1; every other byte is a character.
  void Put(uint8_t byte);

  const ScreenCell& At(int column, int row) const;
  // The row's characters, trailing blanks included.
  std::string RowText(int row) const;

 private:
  void LineFeed();
  ScreenCell& CellAt(int column, int row);

  int rows_;
  int column_ = 1;
  int row_ = 1;
  uint8_t color_ = 7;
  std::vector<ScreenCell> cells_;
  ScreenListener* listener_ = nullptr;
};
