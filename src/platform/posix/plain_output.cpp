/*
 * Prints UTF-8 text on standard output in the character set of the user's locale. PrintPlainText
 * asks LocaleCodeset for the set, has InCodeset convert the whole text, then writes the result
 * until no byte is left. Characters that cannot be converted come out as question marks, so
 * conversion never fails as a whole.
 */
#include "platform/plain_output.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "platform/program_end.h"

namespace {

constexpr char kAsciiCodeset[] = "ANSI_X3.4-1968";

// Bytes of the UTF-8 sequence that `lead` begins.
size_t SequenceLength(unsigned char lead) {
  // A stray continuation byte (0x80 to 0xBF) counts as one, so a caller skipping by this length
  // always moves on.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

std::string AsAscii(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // One mark for each character, not for each byte: C3 A9 gives a single '?'.
    out += lead < 0x80 ? static_cast<char>(lead) : '?';
    i += SequenceLength(lead);
  }
  return out;
}

}  // namespace

std::string CodesetOfLocaleName(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return kAsciiCodeset;
  // Without an '@' the count is huge and substr stops at the end: "de_DE.utf8@euro" and
  // "de_DE.utf8" both give "utf8", returned as "UTF-8".
  std::string codeset(name.substr(dot + 1, name.find('@', dot) - dot - 1));
  std::string folded;
  for (char c : codeset) {
    if (c != '-') folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return folded == "UTF8" ? "UTF-8" : codeset;
}

std::string LocaleCodeset() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) return nl_langinfo(CODESET);
  // A locale that is not installed still tells its character set by name.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return CodesetOfLocaleName(value);
  }
  return kAsciiCodeset;
}

std::string InCodeset(std::string_view utf8, const std::string& codeset) {
  if (codeset == "UTF-8") return std::string(utf8);
  iconv_t converter = iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  // (iconv_t)-1: no conversion into that character set.
  if (reinterpret_cast<std::intptr_t>(converter) == -1) return AsAscii(utf8);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* next = buffer;
    size_t room = sizeof buffer;
    size_t done = iconv(converter, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<size_t>(next - buffer));
    // E2BIG only means the buffer is full; `in` has advanced, and the next pass goes on from
    // there.
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A character the set lacks, and no transliteration for it.
    out += '?';
    // The minimum keeps inLeft from wrapping around when the text ends inside a sequence.
    size_t skip = std::min(inLeft, SequenceLength(static_cast<unsigned char>(*in)));
    in += skip;
    inLeft -= skip;
  }
  iconv_close(converter);
  return out;
}

bool PrintPlainText(std::string_view utf8) {
  std::string text = InCodeset(utf8, LocaleCodeset());
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // False tells the caller that nobody reads the output any more.
    if (n < 0 && ReaderHasLeft(errno)) return false;
    if (n <= 0) FailWritingStream(n < 0 ? errno : 0, "standard output");
    done += static_cast<size_t>(n);
  }
  return true;
}
