#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on a sample program (or on the
# file given).
set -euo pipefail
file="${1:-}"
[ -n "$file" ] && file="$(realpath -m -- "$file")"
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
file="${file:-$PWD/examples/bracket.nc}"
# A first start gets the sample colour table; the editor keeps its settings in VTED.INI here.
[ -f VTED.INI ] || cp examples/VTED.INI VTED.INI
exec ./build/vantor "$file"
