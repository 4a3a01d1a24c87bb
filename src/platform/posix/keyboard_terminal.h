// The terminal that keys come from: standard input's, when it is one.
#pragma once

#include <sys/types.h>

// Standard input's terminal, opened for reading and writing: the
// controlling terminal when that is the one, else the one standard input's
// name gives. A description of the console's own, so that the signal on
// arriving keys changes no flag that the shell shares. Standard input
// itself when neither opens and it is open for writing too; -1 when it is
// no terminal. `device` is the terminal's device number, as standard input
// gives it.
int OpenKeyboardTerminal(dev_t* device);
