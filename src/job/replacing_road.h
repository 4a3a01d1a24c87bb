// The replacing road: ORIGEN and DESTINO are one name, and the user has
// confirmed that the piece replaces the source. The piece is written into
// the temporary file, made in the current folder for this job alone, which
// takes the source's name in one rename once the piece is whole on the
// medium. Until then the source is as it was; after an early end the
// temporary file stays, holding what was written.
#pragma once

#include "job/run_state.h"

inline constexpr char kTemporaryName[] = "ZUPLAN.$$$";

// The same-file question, asked where one name is given twice without
// switch S: confirmed, the run takes the replacing road.
void ChooseReplacingRoad(RunState& run);

// Makes the temporary file as the destination, once the folders involved
// are judged safe; a leftover of an earlier job is taken over by its bytes
// alone, and only when appended to.
void OpenTemporary(RunState& run);

// Before the source closes: a second handle on its file, for the
// permissions the piece will take.
void KeepTheSourcesFile(RunState& run);

// The piece, closed, takes the source's name, permissions, attributes and
// time; or the run fails with the source as it was.
void PutPieceInPlaceOfSource(RunState& run);
