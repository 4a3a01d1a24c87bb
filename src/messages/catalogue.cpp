/*
 * Holds the built-in language file as one list of lines and cuts the starting catalogue out of it.
 * The lines are converted to code page 437 once, on first use, and the same list serves both the
 * catalogue and the default language file. Fixed line indexes tie the list to the slot numbers, so
 * a line added or removed in the list shifts the texts after it unless the indexes follow.
 */
#include "messages/catalogue.h"

#include "platform/cp437.h"

namespace {

// Written here in UTF-8 for legibility; the program holds them in code page 437.
constexpr const char* kBuiltinUtf8[] = {
    "[1 Ayuda]",
    "Para ejecutar este programa, simplemente teclea:",
    "",
    "ZUPLAN [ORIGEN DESTINO POS_ORIGEN CUANTO [BYTE_CODIF]] [[/|-]S] [[/|-]A|P]",
    "",
    "Donde cada parámetro es lo siguiente:",
    "",
    "ORIGEN: Es el archivo del que quieres extraer un trozo.",
    "DESTINO: El archivo al que vas a escribir el trozo.",
    "POS_ORIGEN: Posición del archivo origen a partir de la cual se lee.",
    "CUANTO: Cuántos bytes quieres pasar de un archivo a otro.",
    "BYTE_CODIF: Este parámetro es opcional, un número de 0 a 255 con",
    " el que se [de]codificarán los datos originales mediante un XOR.",
    "S: Sobreescribir origen con destino sin preguntar.",
    "A: Si ya existe el fichero destino se le anexan los datos sin preguntar.",
    "P: Si ya existe el fichero destino, se sobreescribe sin preguntar.",
    "",
    "O simplemente, ejecútalo sin parámetros.",
    ";------------- Aquí acaba la ayuda ----------",
    "",
    "[2 Interfaz]",
    "Zuplanero",
    "Abortado por el usuario.",
    "Nombre del fichero origen: ",
    "Fichero de destino (Intro = el mismo): ",
    "Posición inicial en el origen (0=inicio): ",
    "¿Cuántos bytes? (0=hasta el final, -X=hasta X antes): ",
    "[De]codificar con XOR ($=hex, Intro = No cod): ",
    "El fichero origen es el mismo que el destino. ¿Sobreescribir (S/N)? ",
    "El fichero de destino ya existe. ¿Sobreescribir o Anexar (S/A)? ",
    "Grabando... Pulse cualquier tecla para abortar...",
    "                           Se han copiado ",
    "",
    "[3 Errores]",
    "¡¡¡ Se ha producido un error !!!",
    "Parámetros de inicio y longitud en formato incorrecto.",
    "Error abriendo el fichero de origen ",
    "Quieres copiar más bytes de los que hay en el fichero origen.",
    "Error abriendo fichero destino ",
    "Error al cerrar el fichero origen ",
    "Error al cerrar el fichero destino ",
    "Error en el fichero temporal ZUPLAN.$$$",
    "",
    "[4 Teclas]",
    "S",
    "N",
    "S",
    "A",
    "P",
};

// Where each section's first slot stands in the built-in lines (0-based).
constexpr size_t kFirstInterfaceLine = 21;
// Index 33 is the header "[3 Errores]", so the section's texts begin one further on.
constexpr size_t kFirstErrorLine = 34;
constexpr size_t kFirstLetterLine = 44;

}  // namespace

// The list is built on the first call and shared afterwards. Being local to the function, it is
// ready even when the initializer of Catalogue asks for it before main starts.
const std::vector<std::string>& BuiltinLanguageLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> result;
    for (const char* line : kBuiltinUtf8) result.push_back(cp437::FromUtf8(line));
    return result;
  }();
  return lines;
}

MessageCatalogue BuiltinCatalogue() {
  const auto& lines = BuiltinLanguageLines();
  MessageCatalogue catalogue;
  for (size_t slot = kFirstInterfaceSlot; slot <= kLastInterfaceSlot; ++slot) {
    catalogue.InterfaceText[slot] = lines[kFirstInterfaceLine + slot - kFirstInterfaceSlot];
  }
  for (size_t slot = kFirstErrorSlot; slot <= kLastErrorSlot; ++slot) {
    catalogue.ErrorText[slot] = lines[kFirstErrorLine + slot - kFirstErrorSlot];
  }
  for (size_t slot = kFirstLetterSlot; slot <= kLastLetterSlot; ++slot) {
    catalogue.KeyLetter[slot] = lines[kFirstLetterLine + slot - kFirstLetterSlot][0];
  }
  return catalogue;
}

// Filled during static initialization, so texts exist before LoadLanguage replaces them.
MessageCatalogue Catalogue = BuiltinCatalogue();
