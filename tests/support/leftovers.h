// What a test process leaves when it dies before its destructors run (a
// crash, an abort, Ctrl-C, ctest's kill at a timeout) is removed all the
// same: a watcher of its own waits for the process to end, then stops the
// tmux servers whose sockets lie in the process's temporary folders and
// removes those folders.
#pragma once

#include <string>

// The start of the names of this process's temporary folders, its process
// number in it: "$TMPDIR/zuplan-test-1234-".
std::string TemporaryFolderStem();

// Starts the watcher; once per process, later calls do nothing. It must
// start before the process leaves the host's mount namespace, so that it
// removes folders where the host sees them.
void WatchForLeftovers();
