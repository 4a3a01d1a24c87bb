// A field's answer written by a script, with nobody to see the field: the
// line as written, never edited by the bytes it holds.
#pragma once

#include <string>
#include <string_view>

#include "params/answer_fault.h"

// The written line as the field's code page 437 text, or why the field
// does not take it whole: no byte of it is a key of the line editor.
AnswerFault CheckWrittenAnswer(std::string_view written, int fieldWidth, std::string* text);

// Reads the answer to `parameter` from standard input and shows it in the
// field at the cursor, `fieldWidth` columns wide, as if typed. A line of Esc
// alone abandons the program; one the field does not take ends it with
// error 1 and a line naming the answer and why.
void TakeWrittenAnswer(std::string_view parameter, std::string& text, int fieldWidth);
