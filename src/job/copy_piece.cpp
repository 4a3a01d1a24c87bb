#include "job/copy_piece.h"

#include "messages/screen_reports.h"
#include "platform/console.h"
#include "platform/program_end.h"

void CodeBlock(uint8_t* block, uint8_t value) {
  // A constant length lets the compiler code many bytes at a time.
  for (size_t i = 0; i < BlockSize; ++i) block[i] ^= value;
}

void CopyPiece(FileHandle source, FileHandle destination, int64_t start, int64_t count,
               int32_t code) {
  Disk& disk = TheDisk();
  if (int error = disk.Seek(source, start)) FailAtRunTime(error, FailedOperation::kRead);

  alignas(64) static uint8_t buffer[BlockSize];
  const auto blockSize = static_cast<int64_t>(BlockSize);
  int64_t blocks = count / blockSize;
  const auto lastBlockSize = static_cast<size_t>(count % blockSize);
  if (lastBlockSize > 0) ++blocks;
  // XOR with 0 changes nothing: no coding pass is needed.
  const bool coding = code > 0;

  for (int64_t block = 1; block <= blocks; ++block) {
    if (KeyWaiting()) AbortByUser();
    const size_t wanted = (block < blocks || lastBlockSize == 0) ? BlockSize : lastBlockSize;
    size_t done;
    // Every read asks for a full block; the piece must have arrived whole.
    if (int error = disk.Read(source, buffer, BlockSize, &done)) {
      FailAtRunTime(error, FailedOperation::kRead);
    }
    if (done < wanted) FailAtRunTime(0, FailedOperation::kRead);
    if (coding) CodeBlock(buffer, static_cast<uint8_t>(code));
    if (int error = disk.Write(destination, buffer, wanted, &done)) {
      FailAtRunTime(error, FailedOperation::kWrite);
    }
    if (done < wanted) FailAtRunTime(0, FailedOperation::kWrite);
  }
}
