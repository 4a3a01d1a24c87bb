// Fills the job from the command line:
// ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]
#pragma once

// Shows the help and ends, fills the job, or hands over to the dialogue;
// parameters in a wrong format end the program with error 1.
void ParseCommandLine();
