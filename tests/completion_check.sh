#!/usr/bin/env bash
# The bash completion: file names for ORIGEN and DESTINO, whole and as
# bash-completion completes them, nothing for the numbers, the switch
# letters of the language file the program reads behind them. Run with the
# shell alone, and again with bash-completion loaded when it is installed.
# Arguments: the completion script, the program, the English language file.
set -u
completion=$1 program=$2 english=$3
bash_completion=/usr/share/bash-completion/bash_completion
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/work/folder" "$scratch/home"
cp "$program" "$scratch/bin/zuplan"
touch "$scratch/work/big.dat" "$scratch/work/part.dat" "$scratch/work/with space.bin"
cd "$scratch/work" || exit 1
PATH=$scratch/bin:/usr/bin:/bin
# The user's settings are the test's own.
HOME=$scratch/home
unset XDG_CONFIG_HOME

failures=0
# Completes the words given (the last one being completed, as typed) and
# compares the offers, sorted, each in brackets.
expect() {
  local expected=$1
  shift
  COMP_WORDS=(zuplan "$@")
  COMP_CWORD=$#
  COMP_LINE="zuplan $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _zuplan
  local got=""
  if ((${#COMPREPLY[@]} > 0)); then
    got=$(printf '[%s]\n' "${COMPREPLY[@]}" | sort | tr -d '\n')
  fi
  if [[ $got != "$expected" ]]; then
    echo "$mode: zuplan $*: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

cases() {
  rm -rf "$scratch/share" "$scratch/home/.config" "$scratch/bin/zuplan.LNG"
  unset XDG_CONFIG_HOME
  expect '[big.dat]' b
  expect '[big.dat][folder][part.dat][with space.bin]' ''
  expect '[part.dat]' big.dat p
  # A name with blanks is one offer, as for ls.
  expect '[with space.bin]' wi
  expect '[with space.bin]' "'with s"
  # Unquoting a backslash is readline's, in an interactive shell, where
  # bash-completion is loaded.
  if [[ $mode == shell ]]; then expect '[with space.bin]' big.dat 'with\ s'; fi
  expect '[--help][--version]' --
  expect '[-h]' -h
  expect '' big.dat part.dat 1
  expect '' big.dat part.dat 0 ''
  expect '[-A][-P][-S][/A][/P][/S]' big.dat part.dat 0 100 ''
  expect '[/A][/P][/S]' big.dat part.dat 0 100 '$2A' /
  expect '[/S]' big.dat part.dat 0 100 /S
  # The user's own language file gives its letters, from ~/.config or
  # $XDG_CONFIG_HOME.
  mkdir -p "$scratch/home/.config/zuplan" "$scratch/settings/zuplan"
  cp "$english" "$scratch/home/.config/zuplan/zuplan.LNG"
  expect '[/A][/O][/R]' big.dat part.dat 0 100 /
  printf '[4]\r\nY\r\nN\r\nX\r\nZ\r\nW\r\n' > "$scratch/settings/zuplan/zuplan.LNG"
  XDG_CONFIG_HOME=$scratch/settings
  expect '[/W][/X][/Z]' big.dat part.dat 0 100 /
  unset XDG_CONFIG_HOME
  # A portable program's own file comes first.
  printf '[4]\r\nY\r\nN\r\nK\r\nL\r\nM\r\n' > "$scratch/bin/zuplan.LNG"
  expect '[/K][/L][/M]' big.dat part.dat 0 100 /
  # A switch letter h keeps -h that switch: no help to offer for it.
  printf '[4]\r\nY\r\nN\r\nK\r\nh\r\nM\r\n' > "$scratch/bin/zuplan.LNG"
  expect '' -h
  expect '[/K][/M][/h]' big.dat part.dat 0 100 /
  printf '[4]\r\nY\r\nN\r\nK\r\nL\r\nM\r\n' > "$scratch/bin/zuplan.LNG"
  # Installed (share/zuplan/ beside the program's folder): the file beside
  # it counts no more, the user's comes before the installation's.
  mkdir -p "$scratch/share/zuplan"
  cp "$english" "$scratch/share/zuplan/zuplan.LNG"
  XDG_CONFIG_HOME=$scratch/settings
  expect '[-W][-X][-Z]' big.dat part.dat 0 100 /S -
  unset XDG_CONFIG_HOME
  rm -rf "$scratch/home/.config"
  expect '[-A][-O][-R]' big.dat part.dat 0 100 /S -
}

# shellcheck source=/dev/null
(mode=shell; source "$completion"; cases; exit $((failures > 0))) || failures=1
if [[ -r $bash_completion ]]; then
  # shellcheck source=/dev/null
  (mode=bash-completion; source "$bash_completion"; source "$completion"; cases
   exit $((failures > 0))) || failures=1
else
  echo "bash-completion is not installed: its cases were not run"
fi

if ((failures > 0)); then exit 1; fi
echo "bash completion: all cases passed"
