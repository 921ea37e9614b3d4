#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
shift || true

packages=(cmake ninja-build g++ pkg-config parallel qt6-base-dev qt6-charts-dev qt6-svg-dev nlohmann-json3-dev
          libcli11-dev libxml2-dev libxml2-utils poppler-utils qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          openbox xdotool x11-utils)
source "$root/scripts/packages.sh"
EnsurePackages "${packages[@]}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
