#!/usr/bin/env bash
# Renders the SVG icons in resources/icons into the PNG sizes of the hicolor theme, beside them.
# Run it again after changing an SVG; the PNG files are committed, the build does not run it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/packages.sh"
EnsurePackages librsvg2-bin
icons=$root/resources/icons
for size in 16 32 48 64 128 256; do
  for pair in apps:kaldo mimetypes:application-x-kaldo-model; do
    context=${pair%%:*} name=${pair#*:}
    mkdir -p "$icons/hicolor/${size}x${size}/$context"
    rsvg-convert --width "$size" --height "$size" "$icons/$name.svg" \
      --output "$icons/hicolor/${size}x${size}/$context/$name.png"
  done
done
