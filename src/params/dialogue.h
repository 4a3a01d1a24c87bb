// Asks for the five parameters of the job on the screen, one below the other.
#pragma once

#include <cstdint>
#include <string_view>

// Fills ORIGEN, DESTINO, POS_ORIGEN, CUANTO and BYTE_CODIF from the user's
// answers; an empty source, start or count abandons the program.
void AskParameters();

// Reads a number in a field of `fieldWidth` columns at the cursor, asking
// again in the same place until the answer is empty or a number from `min`
// to `max`; an empty answer gives min - 1. `min` must lie above INT32_MIN.
// Keys given by a script get no second attempt: a refused number is error 1,
// told on standard error under the `parameter`'s name.
void ReadNumber(std::string_view parameter, int32_t& value, uint8_t fieldWidth, int32_t min,
                int32_t max);
