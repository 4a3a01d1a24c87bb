#include "params/line_editor.h"

#include <algorithm>

#include "messages/screen_reports.h"
#include "params/answer_fault.h"
#include "platform/console.h"
#include "platform/key_codes.h"
#include "platform/screen_model.h"

namespace {

enum class Mode { kInsert, kOverwrite };

// The working values of one call.
struct Field {
  std::string& text;
  int width;
  int startColumn;
  int row;
  Mode mode;
};

void ShowInsertShape() { SetCursorShape(13, 14); }
void ShowOverwriteShape() { SetCursorShape(0, 15); }

// Where the text's end is on the screen: just after its last byte.
int EndColumn(const Field& field) {
  return field.startColumn + static_cast<int>(field.text.size());
}

// The byte under the cursor, counted from 0.
size_t CursorIndex(const Field& field) {
  return static_cast<size_t>(CursorColumn() - field.startColumn);
}

void MoveInRow(const Field& field, int column) { MoveCursor(column, field.row); }

void WriteBlanks(int count) {
  if (count > 0) WriteText(std::string(static_cast<size_t>(count), ' '));
}

void Home(Field& field) { MoveInRow(field, field.startColumn); }

void End(Field& field) { MoveInRow(field, EndColumn(field)); }

void Left(Field& field) {
  if (CursorColumn() > field.startColumn) MoveInRow(field, CursorColumn() - 1);
}

void Right(Field& field) {
  if (CursorColumn() < EndColumn(field)) MoveInRow(field, CursorColumn() + 1);
}

void Backspace(Field& field) {
  int column = CursorColumn();
  if (column <= field.startColumn) return;
  field.text.erase(CursorIndex(field) - 1, 1);
  MoveInRow(field, field.startColumn);
  WriteBlanks(field.width);
  MoveInRow(field, field.startColumn);
  WriteText(field.text);
  MoveInRow(field, column - 1);
}

void Delete(Field& field) {
  int column = CursorColumn();
  size_t index = CursorIndex(field);
  if (index >= field.text.size()) return;
  field.text.erase(index, 1);
  WriteText(std::string_view(field.text).substr(index));
  WriteBlanks(1);  // over the column the last byte left
  MoveInRow(field, column);
}

void ToggleMode(Field& field) {
  if (field.mode == Mode::kInsert) {
    field.mode = Mode::kOverwrite;
    ShowOverwriteShape();
  } else {
    field.mode = Mode::kInsert;
    ShowInsertShape();
  }
}

// Whether the byte was taken: not when the field is full.
bool InsertByte(Field& field, uint8_t byte) {
  if (static_cast<int>(field.text.size()) >= field.width) return false;
  int column = CursorColumn();
  field.text.insert(CursorIndex(field), 1, static_cast<char>(byte));
  MoveInRow(field, field.startColumn);
  WriteText(field.text);
  MoveInRow(field, column + 1);
  return true;
}

bool OverwriteByte(Field& field, uint8_t byte) {
  if (CursorColumn() > field.startColumn + field.width - 1) return false;
  size_t index = CursorIndex(field);
  if (index == field.text.size()) field.text += static_cast<char>(byte);
  else field.text[index] = static_cast<char>(byte);
  WriteText(std::string(1, static_cast<char>(byte)));
  return true;
}

void ExtendedKey(Field& field, uint8_t scan) {
  switch (static_cast<ScanCode>(scan)) {
    case ScanCode::kHome: Home(field); break;
    case ScanCode::kLeft: Left(field); break;
    case ScanCode::kRight: Right(field); break;
    case ScanCode::kEnd: End(field); break;
    case ScanCode::kInsert: ToggleMode(field); break;
    case ScanCode::kDelete: Delete(field); break;
    default: break;  // no use for it
  }
}

// Acts on a key other than Enter and Esc; the fault when the field does not
// take it. The terminal edited a typed line, and showed every key of it as
// it was typed: a key the editor would act on makes another text than the
// one the user sees.
AnswerFault TakeKey(Field& field, uint8_t key, bool typedLine) {
  if (key == kExtended) {
    uint8_t scan = ReadKeyCode();
    if (typedLine) return AnswerFault::kEditingKey;
    ExtendedKey(field, scan);
    return AnswerFault::kNone;
  }
  if (key == kBackspace) {
    if (typedLine) return AnswerFault::kEditingKey;
    Backspace(field);
    return AnswerFault::kNone;
  }
  if (AnswerFault fault = FaultOfByte(key); fault != AnswerFault::kNone) return fault;
  const bool taken =
      field.mode == Mode::kInsert ? InsertByte(field, key) : OverwriteByte(field, key);
  return taken ? AnswerFault::kNone : AnswerFault::kTooLong;
}

// Takes keys up to Enter; false when a line typed at the terminal held a
// key the field cannot take: the rest of that line is dropped, and the user
// is told why.
bool TakeKeys(Field& field, std::string_view answerTo) {
  const bool typedLine = LinesAreTyped();
  for (;;) {
    uint8_t key = ReadKeyCode();
    if (key == kEnter) return true;
    if (key == kEsc) AbortByUser();
    const AnswerFault fault = TakeKey(field, key, typedLine);
    if (fault == AnswerFault::kNone || !typedLine) continue;
    DropRestOfLine();
    SayAside(TypeAgainLine(answerTo, AnswerFaultText(fault, field.width)));
    return false;
  }
}

}  // namespace

int FieldWidthAtCursor(uint8_t width, size_t capacity) {
  // The field, and the column a full text leaves the cursor on, stay on the row.
  const int fits = std::max(0, ScreenModel::kColumns - CursorColumn());
  return std::min({static_cast<int>(width), fits, static_cast<int>(capacity)});
}

void EditLine(std::string& text, uint8_t width, std::string_view answerTo, size_t capacity) {
  ShowInsertShape();
  Field field{text, FieldWidthAtCursor(width, capacity), CursorColumn(), CursorRow(),
              Mode::kInsert};

  // A typed line the field cannot take is asked for again.
  do {
    text.clear();
    Home(field);
    WriteBlanks(field.width);
    Home(field);
  } while (!TakeKeys(field, answerTo));
}
