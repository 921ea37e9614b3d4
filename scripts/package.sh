#!/usr/bin/env bash
# Builds the Debian package: the two programs built with Debian's compiler and linker flags in
# their own build folder (no tests, no benchmarks), then `cpack -G DEB`. The last line printed
# is the package's path, e.g. build-package/kaldo_1.0.0.0_amd64.deb.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-package}
source "$root/scripts/packages.sh"
EnsurePackages dpkg-dev file >&2

# Hardened like a package built by Debian itself (lintian checks for it).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The package's programs are stripped (CPACK_STRIP_FILES), so no debug information is made for
# them: -g0 after Debian's -g.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -g0"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=None -DKALDO_BUILD_TESTS=OFF \
  -DKALDO_BUILD_BENCH=OFF >&2

rm -f "$build"/kaldo_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/kaldo_*.deb
