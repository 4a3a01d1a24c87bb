#!/usr/bin/env bash
# The code's lint: clang-format in check mode over src/, tests/, fuzz/ and
# tools/, then clang-tidy over every source file there, with the compile
# commands of the build that compiles it: the Linux build for most, the
# Windows build for the Windows layer and its unit tests. Any finding, and
# any source file that neither build compiles, fails the run.
#
#   tools/lint.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_build=$1
windows_build=$2
jobs=${3:-$(nproc)}

mapfile -t sources < <(find src tests fuzz tools -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# The files of this tree that a compile database compiles, once each.
compiled_by() {
  python3 - "$1/compile_commands.json" "$root" <<'EOF'
import json, os, sys
database, root = sys.argv[1], sys.argv[2]
files = {os.path.relpath(entry["file"], root) for entry in json.load(open(database))}
print("\n".join(sorted(f for f in files if f.split("/")[0] in ("src", "tests", "fuzz", "tools"))))
EOF
}
mapfile -t windows_files < <(compiled_by "$windows_build" | grep -E '^(src/platform/windows|tests/windows)/')
mapfile -t linux_files < <(compiled_by "$linux_build" | grep -vE '^(src/platform/windows|tests/windows/unit)/')

missing=$(comm -23 <(printf '%s\n' "${sources[@]}" | grep '\.cpp$') \
                   <(printf '%s\n' "${linux_files[@]}" "${windows_files[@]}" | LC_ALL=C sort))
if [ -n "$missing" ]; then
  echo "lint: no build compiles these, so clang-tidy cannot look at them:" >&2
  echo "$missing" >&2
  exit 1
fi

# Findings in the tree's own headers count; those in the system's do not.
header_filter="^$root/(src|tests|fuzz|tools)/"
tidy() {
  local database=$1
  shift
  printf '%s\n' "$@" | xargs -P "$jobs" -n 4 \
    clang-tidy -p "$database" --quiet --header-filter="$header_filter" "${extra[@]}"
}

found=0
echo "== clang-tidy: ${#linux_files[@]} files of the Linux build"
extra=()
tidy "$linux_build" "${linux_files[@]}" || found=1

# clang finds the cross compiler's target from its name, and the system's
# headers, but not its C++ library: that library's folders are given (not
# the compiler's own intrinsics, which are GCC's alone).
echo "== clang-tidy: ${#windows_files[@]} files of the Windows build"
compiler=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' \
             "$windows_build/compile_commands.json")
extra=()
while read -r folder; do
  extra+=("--extra-arg=-isystem$folder")
done < <(echo | "$compiler" -xc++ -E -v - 2>&1 |
           sed -n '/^#include <...> search starts here:/,/^End of search list./p' | grep '/c++')
tidy "$windows_build" "${windows_files[@]}" || found=1
if [ "$found" != 0 ]; then
  echo "lint: clang-tidy found the faults above" >&2
  exit 1
fi
echo "== lint: no findings"
