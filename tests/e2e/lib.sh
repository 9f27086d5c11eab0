# shellcheck shell=bash
# Shared by the end-to-end scripts: each sources it, and so does the drive script it runs under
# Xvfb (drive writes that script with this file sourced at its top). What is left in a script
# is its own: its files, its keystrokes, its checks. Exit codes: 0 ok, 1 fail, 77 skip.
# Every script takes the editor under test first, and so does its drive script: sourcing reads
# it into editor, and skips the run without xvfb-run and xdotool. The other variables these
# functions share with the scripts: home (the run's temporary folder), pid (the editor started
# last), win (its main window).

E2E_LIB=$(realpath "${BASH_SOURCE[0]}")
export E2E_LIB
editor=$(realpath "${1:?the editor to test comes first}")

# A run says what is wrong, ends the editor it started, and fails.
fail() {
  echo "$1"
  [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
  exit 1
}

# --- in the script itself -------------------------------------------------------------------

# Skips the run (77) when a tool it drives the editor or reads the screen with is missing.
needs() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
  done
}

# A temporary folder for the run's files and the editor's settings (those of this run, not of
# the user running it), removed at the end; the script goes on in it, with PROGRAM copied in
# under each NAME.
# shellcheck disable=SC2120 # a script that makes its own files copies none
make_home() {
  home=$(mktemp -d)
  export VANTOR_HOME="$home"
  trap 'rm -rf "$home"' EXIT
  cd "$home" || exit 1
  local name
  for name in "${@:2}"; do cp "$1" "$name"; done
}

# Runs the drive script read from stdin under its own X server of SIZE (1280x1024), with the
# editor and ARGS. A failure inside, whatever its code, fails the run.
drive() {
  local size="$1"
  shift
  {
    cat <<'HEAD'
#!/usr/bin/env bash
set -euo pipefail
source "$E2E_LIB"
shift # the editor
HEAD
    cat
  } > "$home/drive.sh"
  chmod +x "$home/drive.sh"
  xvfb-run -a -s "-screen 0 ${size}x24" "$home/drive.sh" "$editor" "$@" || exit 1
}

# Copies screenshots to $VANTOR_E2E_SHOTS when it names a folder to keep them in.
keep_shots() {
  [ -n "${VANTOR_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$VANTOR_E2E_SHOTS"
  cp "$@" "$VANTOR_E2E_SHOTS"/
}

# What the editor drew, read off a screenshot without assuming a font: the rows of text and
# their cell height, and where a colour stands. A pixel at the edge of a letter lies between
# the white ground and the letter's colour, as far along as the letter covers it, whatever the
# font; it counts as that colour when the letter covers at least half of it and it lies on that
# line (within a tenth of the colour's distance from white, so the editor's other colours are
# not taken for it).
#
# pixel_rows IMAGE COLOUR [FROM TO]: for each row of pixels (columns FROM..TO when given),
# "y ink inkFrom inkTo colour colourFrom colourTo white columns": how many pixels hold ink of
# any colour (a channel at least half dark) and how many COLOUR (#RRGGBB), each with the first
# and last column that does (-1 for none), how many are the white ground, of how many.
pixel_rows() {
  convert "$1" -alpha off -depth 8 -compress none ppm:- |
    mawk -v colour="${2#\#}" -v from="${3:-0}" -v to="${4:-1000000000}" '
      function hex(s) { return index("0123456789abcdef", tolower(s)) - 1 }
      function byte(s) { return hex(substr(s, 1, 1)) * 16 + hex(substr(s, 2, 1)) }
      BEGIN {
        er = 255 - byte(substr(colour, 1, 2)); eg = 255 - byte(substr(colour, 3, 2))
        eb = 255 - byte(substr(colour, 5, 2)); ee = er * er + eg * eg + eb * eb
        x = y = ink = held = white = columns = 0
      }
      {
        for (i = 1; i <= NF; ++i) {
          if (++t <= 4) { if (t == 2) width = $i; continue }
          v[n++] = $i
          if (n < 3) continue
          n = 0
          if (x >= from && x <= to) {
            ++columns
            if (v[0] >= 250 && v[1] >= 250 && v[2] >= 250) ++white
            if (v[0] < 128 || v[1] < 128 || v[2] < 128) {
              if (!ink++) inkFrom = x
              inkTo = x
            }
            dr = 255 - v[0]; dg = 255 - v[1]; db = 255 - v[2]
            a = (dr * er + dg * eg + db * eb) / ee
            if (a >= 0.5) {
              rr = dr - a * er; rg = dg - a * eg; rb = db - a * eb
              limit = 0.1 * a * sqrt(ee) + 3
              if (rr * rr + rg * rg + rb * rb <= limit * limit) {
                if (!held++) heldFrom = x
                heldTo = x
              }
            }
          }
          if (++x == width) {
            print y, ink, (ink ? inkFrom : -1), (ink ? inkTo : -1), held, (held ? heldFrom : -1),
                  (held ? heldTo : -1), white, columns
            x = 0; ++y; ink = held = white = columns = 0
          }
        }
      }'
}

# Reads pixel_rows and prints the rows of text in it, "top bottom inkFrom inkTo colour
# colourFrom colourTo" for each stretch of rows of pixels with ink, top to bottom. With "text",
# only those of the text area: the first stretch of rows of pixels that are mostly the white
# ground (the menu bar and the status bar are not).
# shellcheck disable=SC2120 # the area is optional
text_rows() {
  mawk -v area="${1:-}" '
    function flush() {
      if (top >= 0) print top, bottom, inkFrom, inkTo, held, heldFrom, heldTo
      top = -1
    }
    BEGIN { top = -1 }
    area == "text" && $8 * 2 < $9 { if (inside) exit; next }
    { inside = 1 }
    {
      if ($2 == 0) { flush(); next }
      if (top < 0) { top = $1; inkFrom = $3; inkTo = $4; held = 0; heldFrom = heldTo = -1 }
      bottom = $1
      if ($3 < inkFrom) inkFrom = $3
      if ($4 > inkTo) inkTo = $4
      if ($5) {
        if (heldFrom < 0 || $6 < heldFrom) heldFrom = $6
        if ($7 > heldTo) heldTo = $7
        held += $5
      }
    }
    END { flush() }'
}

# Reads text_rows and prints the cell height: the most common distance between the tops of
# two rows of text one after the other.
cell_height() {
  mawk 'NR > 1 { ++count[$1 - top] } { top = $1 }
        END { for (d in count) if (count[d] > best) { best = count[d]; h = d }; print h + 0 }'
}

# colour_rows IMAGE COLOUR: where COLOUR stands in IMAGE, "rows pixels height cell": how many
# rows of text hold it, how many of its pixels, how tall the rows from the first to the last
# that hold it stand, and the cell height of the rows of text in the columns it stands in
# (the columns of the other windows on the screen are left out).
colour_rows() {
  local columns rows
  columns=$(pixel_rows "$1" "$2" |
            mawk '$5 > 0 { if (!n++ || $6 < from) from = $6; if ($7 > to) to = $7 }
                  END { if (n) print from, to }')
  [ -n "$columns" ] || { echo "0 0 0 0"; return 0; }
  # shellcheck disable=SC2086 # the two columns
  # shellcheck disable=SC2119 # the whole height
  rows=$(pixel_rows "$1" "$2" $columns | text_rows)
  echo "$rows" | mawk -v cell="$(echo "$rows" | cell_height)" '
    $5 > 0 { if (!rows++) top = $1; pixels += $5; bottom = $2 }
    END { print rows, pixels, bottom - top + 1, cell }'
}

# Whether COLOUR stands in IMAGE as letters on one row of text, in the editor's cells: one row
# holds it, with at least a cell height of its pixels, and it is no taller than a row. Says what
# it measured.
on_one_row() {
  local rows pixels height cell
  read -r rows pixels height cell < <(colour_rows "$1" "$2")
  echo "$2 in $1: $pixels pixels on $rows rows, $height pixels high, in cells $cell pixels high"
  [ "$rows" -eq 1 ] && [ "$pixels" -ge "$cell" ] && [ "$height" -le "$cell" ]
}

# pane_of IMAGE: the screenshot without its right edge, where the Compare Results screen's bar
# of differences marks each one in its colour as a block taller than a row; prints its name.
pane_of() {
  convert "$1" -crop 92%x100%+0+0 +repage "pane-$1"
  echo "pane-$1"
}

# --- in the drive script --------------------------------------------------------------------

# Starts $editor with ARGS in the background ($pid); a drive script that stops on an error
# does not leave it running.
start_editor() {
  "$editor" "$@" &
  pid=$!
  trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true' EXIT
}

# The id of the first window whose title matches the pattern, waiting up to 10 s for it.
window() {
  local w
  for _ in $(seq 1 500); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.02
  done
  echo "no window '$1'" >&2
  return 1
}

# Keys go to the window that has the input focus: asks for it until the X server says that is
# the one meant (there is no window manager to activate it), then lets it settle for SETTLE
# seconds (0.3 unless told).
focus() {
  for _ in $(seq 1 100); do
    if [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; then
      sleep "${2:-0.3}"
      return 0
    fi
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1
  done
  echo "window $1 never got the focus"
  return 1
}

# Starts the editor with ARGS and gives its main window ($win) the focus once the program is
# on the screen.
open_editor() {
  start_editor "$@"
  win=$(window "Vantor NC Editor") || fail "no editor window"
  sleep 1
  focus "$win"
}

# Keys with time between them, and after the last, for the editor to act on each.
keys() {
  xdotool key --delay 120 "$@"
  sleep 0.3
}

# Waits up to 10 s for FILE to differ from OTHER, a copy taken before (a save has come), then a
# little more for the write to be done. Fails with MESSAGE if given and the change never comes;
# without one the checks after the run say what is wrong.
wait_change() {
  for _ in $(seq 1 100); do
    cmp -s "$1" "$2" || { sleep 0.5; return 0; }
    sleep 0.1
  done
  [ -z "${3:-}" ] || fail "$3"
}

# Waits up to 15 s for the editor to end, which it must do with 0; fails with MESSAGE if it
# does not end.
ends() {
  local code=0
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "$1"
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "the editor ended with $code"
}

# File > Exit; ANSWER (alt+n, alt+y) to the question about unsaved changes if one is given.
# shellcheck disable=SC2120 # the answer is optional
exit_editor() {
  xdotool key --delay 150 alt+f
  sleep 0.5 # the menu must be open before its letter
  xdotool key --delay 150 x
  if [ $# -gt 0 ]; then
    local question
    question=$(window "VidoVizi") || fail "no question about the unsaved changes"
    focus "$question"
    xdotool key --delay 150 "$1"
  fi
  ends "editor did not end"
}

needs xvfb-run xdotool
