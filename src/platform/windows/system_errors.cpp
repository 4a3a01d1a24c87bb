#include "platform/windows/system_errors.h"

#include <windows.h>

#include <cerrno>

#include "platform/disk.h"
#include "platform/system_errors.h"

int ErrnoFromSystemError(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    // A missing folder too, as the other systems report it: its name is
    // missing, not a file that is no folder.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    // Not a permission the user lacks: the file is busy.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kInUseByAnotherProgram;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED: return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD: return EPERM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK: return EINVAL;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED: return ENOSYS;
    // A pipe whose reader has gone, in each of the ways a pipe tells it.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    default: return EIO;
  }
}

// Later system calls may replace the thread's last error, so this belongs straight after the call
// that failed.
int LastErrno() { return ErrnoFromSystemError(GetLastError()); }

// A file in use is refused access, as the PC's system tells it.
int SharedErrorOf(int systemError) {
  return systemError == kInUseByAnotherProgram ? EACCES : systemError;
}
