#!/usr/bin/env bash
# Runs one end-to-end script with a temporary directory of its own ($TMPDIR): the work files
# of its editors, and those an editor killed by a failing run leaves for crash recovery,
# never meet another run's. It is made under /tmp, whatever $TMPDIR is: the paths the editor
# shows and its socket names stay short, and a $TMPDIR of mode 0700 keeps no user out.
set -uo pipefail
script="$1"
shift
tmp=$(mktemp -d /tmp/vantor-e2e-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
TMPDIR="$tmp" "$script" "$@"
exit $?
