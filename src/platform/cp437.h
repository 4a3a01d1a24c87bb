// Code page 437: the program's bytes, and how they meet UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode code point of the glyph that the byte shows on a PC screen.
char32_t Glyph(uint8_t byte);

// The byte whose glyph is the code point, or -1 when code page 437 has none.
int ByteFor(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Every byte as the UTF-8 of its glyph.
std::string ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes; a character without a CP437 glyph, or a
// byte that is not valid UTF-8, becomes `missing`.
std::string FromUtf8(std::string_view utf8, char missing = '?');

// UTF-8 text as code page 437 bytes, every character kept (an ASCII control
// as its own byte); false when the text is not valid UTF-8 or holds a
// character without a CP437 glyph.
bool FromUtf8Exactly(std::string_view utf8, std::string* bytes);

// What may open UTF-8 text, as a mark of its encoding (U+FEFF): no
// character of the text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Decodes one UTF-8 sequence at the front of `text`. Returns the bytes it
// takes (0 when the text ends before the sequence is whole, -1 when the
// first byte cannot begin a valid sequence).
int DecodeUtf8(std::string_view text, char32_t* codePoint);

}  // namespace cp437
