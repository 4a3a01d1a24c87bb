#!/usr/bin/env bash
# Builds the Debian package (debian/) from a copy of the source tree made
# inside OUTPUT_DIR, so that the build writes nothing into the source tree
# and nothing beside it (dpkg-buildpackage puts its results in the parent
# folder of the tree it builds). Leaves OUTPUT_DIR/zuplan_VERSION_ARCH.deb
# and nothing else of the build.
#
#   tools/build_package.sh OUTPUT_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
mkdir -p "$1"
output_dir=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
work=$output_dir/debian-build
trap 'rm -rf "$work"' EXIT

rm -rf "$work"
mkdir -p "$work/zuplan"
# The tree without its version control, its build folders and the copy
# itself, when it lies inside the tree.
excludes=(--exclude=./.git --exclude='./build*' --exclude='./obj-*')
case $work/ in
  "$source_dir"/*) excludes+=(--exclude="./${work#"$source_dir"/}") ;;
esac
tar -C "$source_dir" "${excludes[@]}" -cf - . | tar -C "$work/zuplan" -xf -

(cd "$work/zuplan" &&
  DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)
rm -f "$output_dir"/zuplan_*.deb
mv "$work"/zuplan_*.deb "$output_dir"/
