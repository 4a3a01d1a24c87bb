// The families of terminals whose keys the program tells apart: each sends
// the modified keys in forms of its own. TERM names the family.
#pragma once

#include <string_view>

enum class TerminalFamily {
  // xterm and the terminals that follow it (tmux, screen, VTE, konsole...):
  // a modifier as a parameter, as in ESC [ 1 ; 5 D.
  kXterm,
  // rxvt and rxvt-unicode: modifiers as the sequence's last byte (ESC [ 3 ^),
  // Shift+F1 to F10 as F11 to F20, Alt as an Esc in front.
  kRxvt,
  // The Linux console: no modifier on the cursor keys; Shift+F1 to F10 as
  // F11 to F20, Alt as an Esc in front.
  kLinux,
};

// The family TERM names; xterm's for any other name, and for none.
TerminalFamily TerminalFamilyNamed(std::string_view term);
