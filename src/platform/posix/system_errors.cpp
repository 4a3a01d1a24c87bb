#include "platform/system_errors.h"

#include <cerrno>

// A quota is a full disk to the user.
int SharedErrorOf(int systemError) { return systemError == EDQUOT ? ENOSPC : systemError; }
