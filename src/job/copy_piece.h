// Moves the piece from the source to the destination in steps, coding each
// byte, with Ctrl-Break and a request for progress looked at before every
// step, and while a key can come a key press aborting the job between two.
#pragma once

#include "job/piece.h"

// The piece onto the destination's position.
void CopyPiece(const Piece& piece);
