// Every text the program shows and every letter it takes as an answer or a
// switch: code page 437 bytes, filled once at start and read-only after.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "program_version.h"

// The catalogue's slots by what they hold. Each value is the slot's number,
// its place in its section of the language file; the comment gives its line
// in the file as the program writes it, and its built-in text.
enum class Interface : size_t {
  kTitle = 1,                      // line 22 "Zuplanero": begins the title line
  kAbortedByUser = 2,              // line 23 "Abortado por el usuario."
  kSourcePrompt = 3,               // line 24 "Nombre del fichero origen: "
  kDestinationPrompt = 4,          // line 25 "Fichero de destino (Intro = el mismo): "
  kPositionPrompt = 5,             // line 26 "Posición inicial en el origen (0=inicio): "
  kCountPrompt = 6,                // line 27 "¿Cuántos bytes? (0=hasta el final, ...): "
  kCodingPrompt = 7,               // line 28 "[De]codificar con XOR ($=hex, ...): "
  kSameFileQuestion = 8,           // line 29 "El fichero origen es el mismo ... (S/N)? "
  kDestinationExistsQuestion = 9,  // line 30 "El fichero de destino ya existe ... (S/A)? "
  kCopyingStatus = 10,             // line 31 "Grabando... Pulse cualquier tecla para abortar..."
  kCopiedReport = 11,              // line 32 27 blanks, "Se han copiado "
};

// The numbered errors; the number is the exit code too.
enum class Error : size_t {
  kHeader = 0,              // line 35 "¡¡¡ Se ha producido un error !!!": above every report
  kNumberFormat = 1,        // line 36 "Parámetros de inicio y longitud en formato incorrecto."
  kSourceOpen = 2,          // line 37 "Error abriendo el fichero de origen "
  kPieceOutsideSource = 3,  // line 38 "Quieres copiar más bytes de los que hay en el ..."
  kDestinationOpen = 4,     // line 39 "Error abriendo fichero destino "
  kSourceClose = 5,         // line 40 "Error al cerrar el fichero origen "
  kDestinationClose = 6,    // line 41 "Error al cerrar el fichero destino "
  kTemporaryFile = 7,       // line 42 "Error en el fichero temporal ZUPLAN.$$$"
};

enum class Letter : size_t {
  kSameFileYes = 1,       // line 45 "S": the piece replaces the source
  kSameFileNo = 2,        // line 46 "N": the job is abandoned
  kOverwrite = 3,         // line 47 "S": the existing destination is overwritten; as a
                          //   switch, the source is replaced without a question
  kAppend = 4,            // line 48 "A": the piece is appended; as a switch, without a question
  kOverwriteUnasked = 5,  // line 49 "P": the switch that overwrites without a question
};

constexpr size_t Slot(Interface slot) { return static_cast<size_t>(slot); }
constexpr size_t Slot(Error slot) { return static_cast<size_t>(slot); }
constexpr size_t Slot(Letter slot) { return static_cast<size_t>(slot); }

// Each section's first and last slot, as the language file fills them in
// order.
inline constexpr size_t kFirstInterfaceSlot = Slot(Interface::kTitle);
inline constexpr size_t kLastInterfaceSlot = Slot(Interface::kCopiedReport);
inline constexpr size_t kFirstErrorSlot = Slot(Error::kHeader);
inline constexpr size_t kLastErrorSlot = Slot(Error::kTemporaryFile);
inline constexpr size_t kFirstLetterSlot = Slot(Letter::kSameFileYes);
inline constexpr size_t kLastLetterSlot = Slot(Letter::kOverwriteUnasked);

struct MessageCatalogue {
  // Indexed by slot number; InterfaceText[0] and KeyLetter[0] are unused.
  std::array<std::string, kLastInterfaceSlot + 1> InterfaceText;
  std::array<std::string, kLastErrorSlot + 1> ErrorText;
  std::array<char, kLastLetterSlot + 1> KeyLetter{};

  const std::string& Text(Interface slot) const { return InterfaceText[Slot(slot)]; }
  const std::string& Text(Error slot) const { return ErrorText[Slot(slot)]; }
  char Key(Letter slot) const { return KeyLetter[Slot(slot)]; }
  std::string& Text(Interface slot) { return InterfaceText[Slot(slot)]; }
  std::string& Text(Error slot) { return ErrorText[Slot(slot)]; }
  char& Key(Letter slot) { return KeyLetter[Slot(slot)]; }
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
inline constexpr char kVersion[] = ZUPLAN_VERSION;
inline constexpr char kVersionText[] = " - v " ZUPLAN_VERSION;
