#include "job/job.h"

Job TheJob;

int64_t ResolveCount(int64_t size, int64_t start, int64_t count) {
  if (count == 0) return size - start;
  if (count < 0) return size + count - start;
  // A positive count must end inside the source too.
  return start + count <= size ? count : -1;
}
