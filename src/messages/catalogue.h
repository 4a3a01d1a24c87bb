// Every text the program shows and every letter it takes as an answer or a
// switch: code page 437 bytes, filled once at start and read-only after.
#pragma once

#include <array>
#include <string>
#include <vector>

struct MessageCatalogue {
  std::array<std::string, 12> InterfaceText;  // slots 1 to 11
  std::array<std::string, 8> ErrorText;       // slots 0 to 7
  std::array<char, 6> KeyLetter{};            // slots 1 to 5
};

inline constexpr size_t kTextLimit = 70;

// The built-in content of the language file, line by line, in code page 437.
const std::vector<std::string>& BuiltinLanguageLines();

// The catalogue as the built-in language file fills it.
MessageCatalogue BuiltinCatalogue();

// The process-wide catalogue; it holds the built-in texts until loaded.
extern MessageCatalogue Catalogue;

// The program's version, and the version text that follows slot 1 in the
// title line.
inline constexpr char kVersion[] = "1.8";
inline constexpr char kVersionText[] = " - v 1.8";
