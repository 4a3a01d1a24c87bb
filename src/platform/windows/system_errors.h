// The system's error codes as the errno values the shared code reports.
#pragma once

// The errno value for a Win32 error code (GetLastError); EIO for one that
// has no nearer meaning, kInUseByAnotherProgram for a sharing or a lock
// violation.
int ErrnoFromSystemError(unsigned long error);
// The same for the calling thread's last error.
int LastErrno();
