// One extraction, from the job as the user gave it to the exit code.
#pragma once

[[noreturn]] void RunJob();
