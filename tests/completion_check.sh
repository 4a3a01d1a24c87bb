#!/usr/bin/env bash
# The bash completion: file names for ORIGEN and DESTINO, nothing for the
# numbers, the switch letters of the language file behind them.
# Arguments: the completion script, the program, the English language file.
set -u
completion=$1 program=$2 english=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/work/folder"
cp "$program" "$scratch/bin/zuplan"
touch "$scratch/work/big.dat" "$scratch/work/part.dat"
cd "$scratch/work" || exit 1
PATH=$scratch/bin:/usr/bin:/bin
# shellcheck source=/dev/null
source "$completion"

failures=0
# Completes the words given (the last one being completed) and compares.
expect() {
  local expected=$1
  shift
  COMP_WORDS=(zuplan "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _zuplan
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ $got != "$expected" ]]; then
    echo "zuplan $*: got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

expect 'big.dat ' b
expect 'big.dat folder part.dat ' ''
expect 'part.dat ' big.dat p
expect '--help --version ' --
expect ' ' big.dat part.dat 1
expect ' ' big.dat part.dat 0 ''
expect '-A -P -S /A /P /S ' big.dat part.dat 0 100 ''
expect '/A /P /S ' big.dat part.dat 0 100 '$2A' /
expect '/S ' big.dat part.dat 0 100 /S
# A language file beside the program gives its own letters.
cp "$english" "$scratch/bin/zuplan.LNG"
expect '/A /O /R ' big.dat part.dat 0 100 /
# And one in share/zuplan/ beside the program's folder.
mkdir -p "$scratch/share/zuplan"
mv "$scratch/bin/zuplan.LNG" "$scratch/share/zuplan/zuplan.LNG"
expect '-A -O -R ' big.dat part.dat 0 100 /S -

if ((failures > 0)); then exit 1; fi
echo "bash completion: all cases passed"
