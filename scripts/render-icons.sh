#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from resources/icons/vantor.svg (rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the repository, so a build needs no
# SVG renderer; run this after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
command -v rsvg-convert >/dev/null || { echo "needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vantor.svg -o "vantor-$size.png"
done
