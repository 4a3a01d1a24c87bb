// The editor of one field of the dialogue: the user types a value on the
// cursor's row, in insert or overwrite mode, and ends it with Enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most bytes any text variable of the dialogue holds.
inline constexpr size_t kTextCapacity = 255;

// Clears `width` columns from the cursor and lets the user type up to
// `width` bytes (33 to 254) there; returns on Enter with the text in `text`
// and the cursor where Enter was pressed. Esc abandons the program. A field
// wider than what is left of the row, or than the capacity, is narrowed.
// Typed key by key, a key the field cannot take (one too many, a blank, a
// control code, a character code page 437 lacks) is dropped. Where answers
// are typed as lines (a terminal that cannot be drawn on), a line with such
// a key is dropped, the user told why in one line naming `answerTo`, and
// the field asked for again, as is a line with a key the terminal shows but
// the editor would act on (Left, Backspace).
void EditLine(std::string& text, uint8_t width, std::string_view answerTo = {},
              size_t capacity = kTextCapacity);

// The columns a field of `width` gets at the cursor: no more than the row
// has left, nor than `capacity`.
int FieldWidthAtCursor(uint8_t width, size_t capacity = kTextCapacity);
