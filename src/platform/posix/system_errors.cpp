#include <cerrno>

#include "platform/program_end.h"

// A quota is a full disk to the user.
int SystemOwnRunTimeNumber(int systemError) { return systemError == EDQUOT ? 101 : 0; }
