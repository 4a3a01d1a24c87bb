#include "messages/language_text.h"

#include "platform/cp437.h"

namespace {

constexpr char kEndOfText = 26;

// The digit each section's header holds.
constexpr char kHelpSection = '1';
constexpr char kInterfaceSection = '2';
constexpr char kErrorSection = '3';
constexpr char kLetterSection = '4';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasNonAscii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return true;
  }
  return false;
}

// A header is known by its second character alone.
bool IsHeader(const std::string& line, char digit) { return line.size() >= 2 && line[1] == digit; }

// Reads lines up to and including the header of the section; false when the
// text ends first.
bool FindSection(LanguageLines& lines, char digit, size_t limit) {
  while (!lines.AtEnd()) {
    if (IsHeader(lines.Next(limit), digit)) return true;
  }
  return false;
}

// The next text of section 2 or 3: empty lines and the line ";" alone are
// passed over. False when the text ends first.
bool NextText(LanguageLines& lines, std::string* slot) {
  while (!lines.AtEnd()) {
    std::string line = lines.Next(kTextLimit);
    if (line.empty() || line == ";") continue;
    *slot = std::move(line);
    return true;
  }
  return false;
}

// The next letter of section 4: empty lines and lines beginning with ";"
// are passed over.
bool NextLetter(LanguageLines& lines, char* slot) {
  while (!lines.AtEnd()) {
    std::string line = lines.Next(1);
    if (line.empty() || line[0] == ';') continue;
    *slot = line[0];
    return true;
  }
  return false;
}

}  // namespace

std::string DefaultLanguageFile() {
  std::string file;
  for (const std::string& line : BuiltinLanguageLines()) {
    file += line;
    file += "\r\n";
  }
  return file;
}

LanguageLines::LanguageLines(std::string_view file) : text_(file.substr(0, file.find(kEndOfText))) {
  utf8_ = HasNonAscii(text_) && cp437::IsValidUtf8(text_);
  // The mark some editors put before UTF-8 is no character of the text.
  if (utf8_ && text_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
}

std::string LanguageLines::Next(size_t limit) {
  if (AtEnd()) return {};
  size_t end = text_.find('\r', position_);
  if (end == std::string_view::npos) end = text_.size();
  std::string_view line = text_.substr(position_, end - position_);
  position_ = end + 1;
  if (position_ < text_.size() && text_[position_] == '\n') ++position_;
  // Characters count after the conversion, so the limit cuts characters.
  std::string result = utf8_ ? cp437::FromUtf8(line) : std::string(line);
  if (result.size() > limit) result.resize(limit);
  return result;
}

MessageCatalogue CatalogueFromLanguageFile(std::string_view file) {
  MessageCatalogue catalogue = BuiltinCatalogue();
  LanguageLines lines(file);
  if (!FindSection(lines, kInterfaceSection, kTextLimit)) return catalogue;
  for (size_t slot = kFirstInterfaceSlot; slot <= kLastInterfaceSlot; ++slot) {
    if (!NextText(lines, &catalogue.InterfaceText[slot])) return catalogue;
  }
  if (!FindSection(lines, kErrorSection, kTextLimit)) return catalogue;
  for (size_t slot = kFirstErrorSlot; slot <= kLastErrorSlot; ++slot) {
    if (!NextText(lines, &catalogue.ErrorText[slot])) return catalogue;
  }
  if (!FindSection(lines, kLetterSection, kTextLimit)) return catalogue;
  for (size_t slot = kFirstLetterSlot; slot <= kLastLetterSlot; ++slot) {
    if (!NextLetter(lines, &catalogue.KeyLetter[slot])) return catalogue;
  }
  return catalogue;
}

std::vector<std::string> HelpFromLanguageFile(std::string_view file) {
  std::vector<std::string> help;
  LanguageLines lines(file);
  if (!FindSection(lines, kHelpSection, kHelpLineLimit)) return help;
  while (!lines.AtEnd()) {
    std::string line = lines.Next(kHelpLineLimit);
    if (!line.empty() && line[0] == ';') break;
    help.push_back(std::move(line));
  }
  return help;
}
