// Error 1 for a parameter the job cannot take: the screen report, and one
// line on standard error naming the parameter as the usage line does, its
// value as typed and why ("zuplan: POS_ORIGEN 'abc': not a number").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "params/parse_number.h"

// Why a number is refused: "not a number", "outside 0 to 255", ... For a
// number that is one, the range `least` to `most` it lies outside.
std::string WhyNumberRefused(NumberFault fault, int32_t least, int32_t most);

// `typed` is no number, for the reason `fault` gives. `typed` is UTF-8.
[[noreturn]] void RefuseNumber(std::string_view parameter, std::string_view typed,
                               NumberFault fault);
// `typed` is a number outside the field's range, `least` to `most`.
[[noreturn]] void RefuseOutsideRange(std::string_view parameter, std::string_view typed,
                                     int32_t least, int32_t most);
// The answer to `parameter` that a script wrote on standard input is not
// taken, for the reason `why`: "zuplan: standard input: the answer to
// DESTINO 'a b' holds a blank".
[[noreturn]] void RefuseWrittenAnswer(std::string_view parameter, std::string_view written,
                                      std::string_view why);
// The parameter was not given at all; `why` tells what was expected.
[[noreturn]] void RefuseMissing(std::string_view parameter, std::string_view why);
