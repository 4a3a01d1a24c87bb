// Whether a file is the one standard output was sent to.
#pragma once

#include <windows.h>

bool IsStandardOutputFile(HANDLE file);
