#!/usr/bin/env bash
# Runs one end-to-end script with a temporary directory of its own ($TMPDIR): the work files
# of its editors, and those an editor killed by a failing run leaves for crash recovery,
# never meet another run's.
set -uo pipefail
script="$1"
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
TMPDIR="$tmp" "$script" "$@"
exit $?
