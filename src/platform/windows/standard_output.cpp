#include "platform/windows/standard_output.h"

#include <cstdint>
#include <cstring>

namespace {

// The volume and the file's number on it. FileIdInfo first: Wine gives it
// for a standard handle that came from Linux, where the older call fails,
// though with a volume of 0, which here means a volume not known.
struct FileNumber {
  bool known = false;
  uint64_t volume = 0;
  unsigned char id[16] = {};
  bool operator==(const FileNumber& other) const {
    bool sameVolume = volume == other.volume || volume == 0 || other.volume == 0;
    return known && other.known && sameVolume && std::memcmp(id, other.id, 16) == 0;
  }
};

FileNumber NumberOf(HANDLE handle) {
  FileNumber number;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return number;
  FILE_ID_INFO idInfo;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &idInfo, sizeof idInfo)) {
    number.known = true;
    number.volume = idInfo.VolumeSerialNumber;
    std::memcpy(number.id, &idInfo.FileId, sizeof number.id);
    return number;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info)) {
    number.known = true;
    number.volume = info.dwVolumeSerialNumber;
    uint64_t index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    std::memcpy(number.id, &index, sizeof index);
  }
  return number;
}

}  // namespace

bool IsStandardOutputFile(HANDLE file) {
  return NumberOf(file) == NumberOf(GetStdHandle(STD_OUTPUT_HANDLE));
}
