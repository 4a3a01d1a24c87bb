// Writes the default language file under the name given, through the same
// routine the program uses, for installing it beside the program.
#include <cstdio>

#include "messages/language.h"
#include "platform/disk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_language_file NAME\n", stderr);
    return 2;
  }
  StartDisk();
  WriteLanguageFile(argv[1]);
  return 0;
}
