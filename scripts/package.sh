#!/usr/bin/env bash
# Makes the Debian package quorvane_<version>_amd64.deb from a build folder
# (the plain preset's build-test by default, configured and built when it is
# missing) and checks it with lintian, which must find no error. Prints the
# package's path as its last line.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-test}")
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

if [ ! -f "$dir/CMakeCache.txt" ]; then
  if [ "$dir" != "$root/build-test" ]; then
    echo "package.sh: $dir is not a configured build folder" >&2
    exit 2
  fi
  (cd "$root" && cmake --preset plain >/dev/null)
fi
desktop-file-validate "$root/packaging/quorvane.desktop"
# CPack installs the whole project, so the whole build must be up to date.
cmake --build "$dir" -j "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb="$dir/quorvane_${version}_amd64.deb"
rm -f "$deb"
(cd "$dir" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }

# lintian prefers not to run as root; its warnings are listed in the README.
lintian_user=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  chmod o+r "$deb"
  lintian_user=(runuser -u nobody --)
fi
"${lintian_user[@]}" lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
