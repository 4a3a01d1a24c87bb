#include "messages/run_time_errors.h"

#include <cerrno>
#include <string>

#include "platform/system_errors.h"

int RunTimeErrorNumber(int systemError, FailedOperation operation) {
  switch (SharedErrorOf(systemError)) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EFBIG: return kDiskWriteError;
    case EROFS: return kDiskWriteProtected;
    default: break;
  }
  switch (operation) {
    case FailedOperation::kOpen: return kAccessDenied;
    case FailedOperation::kRead: return kDiskReadError;
    case FailedOperation::kWrite: return kDiskWriteError;
  }
  return kAccessDenied;
}

RunTimeError ExplainRunTimeError(int systemError, FailedOperation operation) {
  const int number = RunTimeErrorNumber(systemError, operation);
  std::string reason;
  if (systemError != 0) {
    reason = SystemErrorText(systemError);
  } else {
    reason = operation == FailedOperation::kRead ? "fewer bytes read than the piece needs"
                                                 : "fewer bytes written than asked";
  }
  return RunTimeError{number, reason + " (run-time error " + std::to_string(number) + ")"};
}

void UseRunTimeErrorWords() { SetRunTimeErrorExplanation(ExplainRunTimeError); }
