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

# How many pixels of a screenshot have the colour COLOR, within FUZZ percent of it (the edges
# of anti-aliased letters).
pixels() {
  convert "$1" -alpha off -fuzz "${3:-0}%" -fill black +opaque "$2" -fill white -opaque "$2" \
    -format "%[fx:round(mean*w*h)]" info:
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
