// The errors that only one system has, told as the errors every system
// shares, so that whoever judges an error judges those alike.
#pragma once

// The shared error (errno) that `systemError` counts as: a disk quota as a
// full disk, a file another program holds as access denied; any other
// error is itself.
int SharedErrorOf(int systemError);
