// Writes the default language file under the name given, through the same
// routine the program uses, for installing it with the program.
#include <cstdio>

#include "messages/language.h"
#include "platform/disk.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_language_file NAME\n", stderr);
    return 2;
  }
  StartDisk();
  if (int error = WriteLanguageFile(argv[1])) {
    std::fprintf(stderr, "write_language_file: %s: %s\n", argv[1], SystemErrorText(error).c_str());
    return 1;
  }
  return 0;
}
