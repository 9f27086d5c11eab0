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
# A first start gets the sample colour table in the editor's home directory.
home="${VANTOR_HOME:-}"
if [ -z "$home" ]; then
  case "${XDG_DATA_HOME:-}" in /*) home="$XDG_DATA_HOME/vantor" ;; *) home="$HOME/.local/share/vantor" ;; esac
fi
mkdir -p "$home"
[ -f "$home/VTED.INI" ] || cp examples/VTED.INI "$home/VTED.INI"
exec ./build/vantor "$file"
