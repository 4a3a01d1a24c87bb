// The terminal that keys come from: standard input's, when it is one.
#pragma once

#include <sys/types.h>

// Standard input's terminal, opened for reading and writing as a
// description of the console's own, so that the signal on arriving keys
// changes no flag that the shell shares: the controlling terminal when
// standard input is that one, else the one standard input's name gives.
// Standard input itself when neither opens and it is open for writing too.
// -1 when standard input is no terminal, or none of these serves. `device`
// is the terminal's device number, as standard input gives it: a
// descriptor of the controlling terminal gives that of /dev/tty instead.
int OpenKeyboardTerminal(dev_t* device);
