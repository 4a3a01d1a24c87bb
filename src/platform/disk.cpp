/*
 * Keeps the process-wide Disk; UseDisk must come before TheDisk, which dereferences it.
 */
#include "platform/disk.h"

namespace {
Disk* activeDisk = nullptr;
}

void UseDisk(Disk* disk) { activeDisk = disk; }
Disk& TheDisk() { return *activeDisk; }
